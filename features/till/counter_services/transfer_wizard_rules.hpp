#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tamberlo {

// The nine steps of a money transfer, in order.
enum class TransferStep { privacy, insertCard, phone, bank, accountNo, accountName, amount, review, confirmAgain };

const char* toName(TransferStep step);
// "1/9 ความเป็นส่วนตัว" … "9/9 ยืนยันอีกครั้ง".
const char* transferStepCaption(TransferStep step);
std::optional<TransferStep> nextTransferStep(TransferStep step);
std::optional<TransferStep> previousTransferStep(TransferStep step);
// The steps whose field the customer may type on the display.
bool isTransferFieldStep(TransferStep step);
// The steps answered by accept or decline.
bool isTransferConsentStep(TransferStep step);

// The three lines of the privacy notice.
const std::vector<const char*>& transferPrivacyLines();

// The thirteen destinations offered, the same list the display gets.
const std::vector<std::string>& transferBanks();
bool isTransferBank(const std::string& bank);

// The wizard's typed values, as the fields hold them.
struct TransferValues {
  std::string phone;
  std::string accountNo;
  std::string accountName;
  std::string amountText;
  std::string customerName;
  std::string nationalId;
  std::string bank = "ธนาคารกรุงไทย";

  double amount() const;
  // A name of two characters or more and a national id of exactly 13 digits.
  bool hasIdentity() const;
};

// "1-xxxx-xxxxx-23" for an id of five digits or more; a shorter one as it is.
std::string maskNationalId(const std::string& nationalId);
// The refusal of moving on from a step, none when it may move on.
std::optional<std::string> transferStepRefusal(TransferStep step, const TransferValues& values);
// Step, bank, account number, account name, customer name and amount text.
std::string transferSyncKey(TransferStep step, const TransferValues& values);
// What the display builds its entry from on a field step.
std::string transferPayload(const std::string& requestId, TransferStep step, const TransferValues& values);

}  // namespace tamberlo
