#include "platform/crypto/secure_random.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace tamberlo {

Bytes secureRandomBytes(size_t count) {
  Bytes out(count);
  for (size_t done = 0; done < count;) {
    int piece = static_cast<int>(std::min<size_t>(count - done, INT_MAX));
    if (RAND_bytes(out.data() + done, piece) != 1) {
      throw std::runtime_error("secure random generator failed");
    }
    done += piece;
  }
  return out;
}

}  // namespace tamberlo
