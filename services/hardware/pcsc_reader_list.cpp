/*
 * Lists the reader names straight from pcsclite on a background worker and hands them over as a
 * future. Each call opens its own context, asks for the length of the list, fetches it and splits
 * it. A pcsclite call that fails on the way gives an empty list, not an error.
 */
#include "services/hardware/pcsc_reader_list.hpp"

#include <PCSC/winscard.h>
#include <PCSC/wintypes.h>

#include "platform/async/background.hpp"

namespace tamberlo {
namespace {

// The reader names of a multi-string: names end in NUL, the list in a
// second NUL.
std::vector<std::string> splitMultiString(const char* chars, DWORD length) {
  std::vector<std::string> names;
  std::string current;
  for (DWORD i = 0; i < length; ++i) {
    if (chars[i] != '\0') {
      current += chars[i];
      continue;
    }
    // An empty name marks the end: A, NUL, B, NUL, NUL gives A and B. A name counts only once its
    // NUL is seen.
    if (current.empty()) break;
    names.push_back(current);
    current.clear();
  }
  return names;
}

std::vector<std::string> listReaders() {
  SCARDCONTEXT context = 0;
  if (SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &context) != SCARD_S_SUCCESS) return {};
  std::vector<std::string> names;
  DWORD length = 0;
  if (SCardListReaders(context, nullptr, nullptr, &length) == SCARD_S_SUCCESS && length > 0) {
    std::string chars(length, '\0');
    if (SCardListReaders(context, nullptr, chars.data(), &length) == SCARD_S_SUCCESS) {
      names = splitMultiString(chars.data(), length);
    }
  }
  SCardReleaseContext(context);
  return names;
}

}  // namespace

Future<std::vector<std::string>> PcscReaderList::readerNames() { return runInBackground(scheduler_, listReaders); }

}  // namespace tamberlo
