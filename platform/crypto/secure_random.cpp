/*
 * Draws random bytes from OpenSSL and builds decimal digits on top of them, rejecting bytes that
 * would skew the result.
 */
#include "platform/crypto/secure_random.hpp"

#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <stdexcept>

namespace tamberlo {

Bytes secureRandomBytes(size_t count) {
  Bytes out(count);
  for (size_t done = 0; done < count;) {
    // RAND_bytes takes its length as an int, so a larger request is filled in pieces.
    int piece = static_cast<int>(std::min<size_t>(count - done, INT_MAX));
    if (RAND_bytes(out.data() + done, piece) != 1) {
      throw std::runtime_error("secure random generator failed");
    }
    done += piece;
  }
  return out;
}

std::string secureRandomDigits(size_t count) {
  std::string digits;
  while (digits.size() < count) {
    // Rejected bytes leave the string short, so each round asks for just the digits still missing.
    for (uint8_t byte : secureRandomBytes(count - digits.size())) {
      // 250 and above would favour the digits 0 to 5: drawn again.
      if (byte < 250) digits.push_back(static_cast<char>('0' + byte % 10));
    }
  }
  return digits;
}

}  // namespace tamberlo
