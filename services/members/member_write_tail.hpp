#pragma once

#include "core/storage/serial_chain.hpp"

namespace tamberlo {

// Every local write of member data in the process, one at a time, whichever
// store makes it. Tests give each world its own.
class MemberWriteTail {
 public:
  static MemberWriteTail& process() {
    static MemberWriteTail tail;
    return tail;
  }

  SerialChain& chain() { return chain_; }

 private:
  SerialChain chain_;
};

}  // namespace tamberlo
