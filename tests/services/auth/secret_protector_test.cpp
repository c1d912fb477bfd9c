/*
 * Checks how a secret is encrypted for storage with a key kept in a file on the device, and how it
 * is read back. The tests change the stored text or the key file between calls and expect an
 * exception when the two no longer fit.
 */
#include "services/auth/secret_protector.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "platform/codec/base64.hpp"
#include "tests/support/temp_folder.hpp"

namespace tamberlo {
namespace {

constexpr const char* kSecret = "JBMRJ6EKCWZR0FQOGWITP2VPTILP1DCI";

class SecretProtectorTest : public ::testing::Test {
 protected:
  std::filesystem::path keyFile() const {
    return folder_.path() / SecretProtector::kKeyFolder / SecretProtector::kKeyFile;
  }
  // Each call gives a new instance over the same folder, so what one instance passes to the next
  // is the key file.
  SecretProtector make() const { return SecretProtector(AppSupportDirectory(folder_.path())); }

  TempFolder folder_;
};

TEST_F(SecretProtectorTest, RoundTripKeepsTheSecretOutOfTheClear) {
  SecretProtector protector = make();
  const std::string stored = protector.protect(kSecret);
  EXPECT_TRUE(stored.starts_with("enc1:"));
  EXPECT_EQ(stored.find(kSecret), std::string::npos);
  EXPECT_NE(protector.protect(kSecret), stored) << "a fresh nonce every time";
  EXPECT_EQ(protector.reveal(stored), kSecret);
  // Another instance (the next start) reads it with the key file.
  EXPECT_EQ(make().reveal(stored), kSecret);
  EXPECT_EQ(protector.protect(""), "");
}

TEST_F(SecretProtectorTest, KeyFileIsReadableByTheUserOnly) {
  make().protect(kSecret);
  struct stat info {};
  ASSERT_EQ(::stat(keyFile().c_str(), &info), 0);
  // The mask keeps the permission bits, and 0600 means that the owner may read and write and
  // others may do nothing.
  EXPECT_EQ(info.st_mode & 0777, 0600);
  EXPECT_EQ(info.st_size, 32);
}

TEST_F(SecretProtectorTest, SecretStoredInClearByAnOlderRecordIsReadAsItIs) {
  SecretProtector protector = make();
  EXPECT_EQ(protector.reveal(kSecret), kSecret);
  EXPECT_EQ(protector.reveal(""), "");
  EXPECT_FALSE(std::filesystem::exists(keyFile())) << "reading never makes a key";
}

TEST_F(SecretProtectorTest, RefusesAlteredOrUnreadableBlobs) {
  SecretProtector protector = make();
  const std::string stored = protector.protect(kSecret);
  // Skips the five characters of "enc1:" to reach the encoded bytes.
  Bytes blob = *base64Decode(stored.substr(5));
  // Flips one bit and encodes again, so the text is still valid base64 and the change must be
  // caught when the blob is opened.
  const auto altered = [&](size_t index) {
    Bytes copy = blob;
    copy[index] ^= 0x01;
    return "enc1:" + base64Encode(copy);
  };
  EXPECT_THROW(protector.reveal(altered(0)), std::runtime_error) << "nonce";
  EXPECT_THROW(protector.reveal(altered(14)), std::runtime_error) << "ciphertext";
  EXPECT_THROW(protector.reveal(altered(blob.size() - 1)), std::runtime_error) << "tag";
  EXPECT_THROW(protector.reveal("enc1:AAAA"), std::runtime_error) << "too short";
  EXPECT_THROW(protector.reveal("enc1:not base64!"), std::runtime_error);

  // Under another device key the blob does not open.
  std::filesystem::remove(keyFile());
  EXPECT_THROW(make().reveal(stored), std::runtime_error) << "no key";
  // The key file was removed above, so this call makes a new one, and the old blob then meets a
  // sound but different key.
  make().protect("other");
  EXPECT_THROW(make().reveal(stored), std::runtime_error) << "another key";
}

TEST_F(SecretProtectorTest, DamagedKeyFileIsRefused) {
  std::filesystem::create_directories(keyFile().parent_path());
  // The stream is a temporary, closed at the end of the statement, so the five bytes are in the
  // file before the key is read.
  std::ofstream(keyFile()) << "short";
  EXPECT_THROW(make().protect(kSecret), std::runtime_error);
}

}  // namespace
}  // namespace tamberlo
