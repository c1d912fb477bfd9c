#pragma once

#include <QString>
#include <optional>

namespace tamberlo {

class AssetBundle;

// Registers the icon font from the first of its two shipped files that
// loads; never fails. Answers the asset that loaded, none when neither did.
std::optional<QString> ensureMaterialIconsLoaded(const AssetBundle& assets);

}  // namespace tamberlo
