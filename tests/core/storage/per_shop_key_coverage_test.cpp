#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "core/storage/account_deletion_local_cleanup.hpp"
#include "tests/support/test_dirs.hpp"

// Every key prefix declared in core/pref_keys.hpp either names a shop and is
// removed by the clean-up plan of that shop, or is listed below with the
// reason it names none. A new per-shop family added without its clean-up
// entry fails here.
namespace tamberlo {
namespace {

constexpr const char* kCoveredShop = "0891234567";

struct KeyPrefix {
  std::string name;
  std::string text;
};

// The key prefixes of the header: constants named "k...Prefix".
std::vector<KeyPrefix> declaredPrefixes() {
  std::ifstream file(::tamberlo::testing::testSourceDir() + "/core/pref_keys.hpp");
  std::stringstream text;
  text << file.rdbuf();
  const std::string source = text.str();
  static const std::regex declaration(R"(std::string_view\s+(k\w*Prefix)\s*=\s*"([^"]*)\")");
  std::vector<KeyPrefix> found;
  for (std::sregex_iterator it(source.begin(), source.end(), declaration), end; it != end; ++it) {
    found.push_back({(*it)[1].str(), (*it)[2].str()});
  }
  return found;
}

// Prefixes that never precede a shop code, with why.
const std::map<std::string, const char*> kNotPerShop = {
    {"kCurrentPrefix", "the brand prefix of every key"},
    {"kLegacyPrefix", "the former brand prefix of every key"},
    {"kDemoTillCodePrefix", "followed by a demo shop id, never a shop code"},
};

// What follows the code in a family's keys, where something must.
const std::map<std::string, std::string> kContinuations = {
    {"kReceiptSeqPrefix", "_2"},
    {"kMemberPointCardPrefix", ":m_1"},
    {"kImageCacheCommandPrefix", "_device"},
    {"kAccountingSharePrefix", "_0123456789abcdef0123456789abcdef"},
};

// The per-shop prefixes whose key for the covered shop the plan keeps.
std::vector<std::string> uncoveredFamilies(const std::vector<KeyPrefix>& prefixes) {
  std::vector<std::string> uncovered;
  // Families holding rows are judged by the row's owner.
  const std::string ownedRow = std::string(R"({"id":"x","storeId":")") + kCoveredShop + "\"}";
  for (const auto& [name, text] : prefixes) {
    if (kNotPerShop.contains(name)) continue;
    const auto continuation = kContinuations.find(name);
    const std::string key = text + kCoveredShop + (continuation == kContinuations.end() ? "" : continuation->second);
    const CleanupPlan plan = AccountDeletionLocalCleanup::plan({{key, ownedRow}}, {kCoveredShop}, "coverage");
    const CleanupPlan::Entry* entry = plan.find(key);
    if (entry == nullptr || entry->newText) uncovered.push_back(name);
  }
  return uncovered;
}

TEST(PerShopKeyCoverage, EveryPrefixOfTheKeyHeaderIsCleanedUp) {
  const std::vector<KeyPrefix> prefixes = declaredPrefixes();
  // The walk itself must see the header's families.
  ASSERT_GT(prefixes.size(), 20u);
  EXPECT_TRUE(uncoveredFamilies(prefixes).empty()) << ::testing::PrintToString(uncoveredFamilies(prefixes));
}

TEST(PerShopKeyCoverage, AFamilyWithoutItsCleanUpEntryIsReported) {
  std::vector<KeyPrefix> prefixes = declaredPrefixes();
  prefixes.push_back({"kForgottenFamilyPrefix", "tamberlo_forgotten_family_v1_"});
  EXPECT_EQ(uncoveredFamilies(prefixes), std::vector<std::string>{"kForgottenFamilyPrefix"});
}

}  // namespace
}  // namespace tamberlo
