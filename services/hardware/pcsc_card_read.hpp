#pragma once

#include <string>
#include <vector>

#include "domain/models/devices/thai_id_card_reader_config.hpp"
#include "services/hardware/pcsc_api.hpp"
#include "services/hardware/thai_id_card_data.hpp"

namespace tamberlo {

// The reader names the smart-card service knows, in its order; empty on any
// trouble, the service unreachable included.
std::vector<std::string> listPcscReaders(PcscApi& pcsc);

// The configured reader when present, else the only one there is; empty
// when neither.
std::string resolvePcscReader(const std::vector<std::string>& readers, const ThaiIdCardReaderConfig& config);

// Reads the citizen id and the Thai name from the card in `reader`; blocks
// until the service answers. Failures throw ThaiIdCardReadException.
ThaiIdCardData readPcscCard(PcscApi& pcsc, const std::string& reader);

}  // namespace tamberlo
