#include "platform/log/redact_secrets.hpp"

#include <gtest/gtest.h>

namespace tamberlo {
namespace {

struct Case {
  const char* line;
  const char* secret;  // must not survive
  const char* kept;    // must survive
};

TEST(RedactSecrets, MasksSecretsAndKeepsTheRest) {
  const Case cases[] = {
      {"sign-in with password=hunter2 failed", "hunter2", "failed"},
      {"url https://x.test/a?key=AIzaSyD-123&shop=0812345678", "AIzaSyD-123", "shop=0812345678"},
      {"refresh idToken: abc.def.ghi done", "abc.def.ghi", "done"},
      {R"(body {"pin":"1234","name":"สมชาย"})", "1234", "สมชาย"},
      {R"(body {"ownerPassword": "two words"})", "two words", "body"},
      {"header Authorization: Bearer ya29.a0AfH6SMB", "ya29.a0AfH6SMB", "header"},
      {"header authorization=Basic dXNlcjpwYXNz", "dXNlcjpwYXNz", "header"},
      {"sent Bearer abcdef123456 to server", "abcdef123456", "to server"},
      {"x-api-key: s3cr3t-value ok", "s3cr3t-value", "ok"},
      {"client_secret='q w e'", "q w e", "client_secret"},
      {"got eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxIn0.c2lnbmF0dXJl back", "eyJhbGciOiJIUzI1NiJ9", "back"},
      {"blob QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaDEyMw== end",
       "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVphYmNkZWZnaDEyMw", "end"},
      {"digest 2fd4e1c67a2d28fced849ee1bb76e7391b93eb12 end", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12", "digest"},
  };
  for (const Case& c : cases) {
    std::string out = redactSecrets(c.line);
    EXPECT_EQ(out.find(c.secret), std::string::npos) << c.line << " -> " << out;
    EXPECT_NE(out.find(c.kept), std::string::npos) << c.line << " -> " << out;
    EXPECT_NE(out.find("***"), std::string::npos) << c.line;
  }
}

TEST(RedactSecrets, LeavesOrdinaryLinesAlone) {
  const char* lines[] = {
      "sale 3f0b7c1e-9a52-4d1e-8c3b-2f0e5d6a7b8c queued for shop 0812345678",
      "product p_1a2b3c4d saved, qty=3 price=45.50",
      "sync of shopSales took 1200 ms (attempt 2 of 3)",
      "stock count draft restored",
      "Basic settings saved for till 2",
      "กะเปิดแล้ว ยอดเงินสด 1,000 บาท",
  };
  for (const char* line : lines) EXPECT_EQ(redactSecrets(line), line);
}

TEST(RedactSecrets, CutsHugeLinesOnACharacterBoundary) {
  std::string thai = "ก";  // three bytes
  std::string line;
  while (line.size() < 3 * kMaxLogLineBytes) line += thai;
  std::string out = redactSecrets(line);
  EXPECT_LE(out.size(), kMaxLogLineBytes);
  EXPECT_EQ(out.size() % thai.size(), 0u);

  std::string payload = "photo ";
  while (payload.size() < 2 * kMaxLogLineBytes) payload += "Qm9keTEyMw";
  EXPECT_EQ(redactSecrets(payload), "photo ***");
}

}  // namespace
}  // namespace tamberlo
