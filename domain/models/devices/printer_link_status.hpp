#pragma once

namespace tamberlo {

// Outcome of a device check; never stored.
enum class PrinterLinkStatus { unknown, checking, online, offline };

}  // namespace tamberlo
