#pragma once

#include <stdexcept>
#include <string>

namespace tamberlo {

// The error of account deletion and of the local write fence; code() is
// one snake_case code such as "store_deleted".
class AccountDeletionException : public std::runtime_error {
 public:
  explicit AccountDeletionException(std::string code)
      : std::runtime_error("AccountDeletionException(" + code + ")"), code_(std::move(code)) {}
  const std::string& code() const { return code_; }

 private:
  std::string code_;
};

}  // namespace tamberlo
