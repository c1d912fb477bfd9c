#pragma once

#include "core/storage/serial_chain.hpp"

namespace tamberlo {

// Local writes of member data, one at a time, whichever store makes them:
// the owner of the member stores holds one and hands it to each.
class MemberWriteTail {
 public:
  SerialChain& chain() { return chain_; }

 private:
  SerialChain chain_;
};

}  // namespace tamberlo
