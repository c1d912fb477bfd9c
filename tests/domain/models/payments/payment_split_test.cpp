/*
 * Pins the stored form of one part of a payment and the names of payment methods. Reading forgives
 * an unknown method by treating it as cash, but insists on a numeric amount. Optional terminal
 * data travels along as free-form JSON: it is written only when present, and compared by its
 * entries rather than by their order.
 */
#include "domain/models/payments/payment_split.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;

TEST(PaymentMethodTest, NamesAreExact) {
  struct Case {
    const char* name;
    PaymentMethod expected;
  };
  // Matching is case-sensitive, so "promptpay" and "Card" fall back to cash just like an empty
  // name.
  const Case cases[] = {{"cash", PaymentMethod::cash},   {"promptPay", PaymentMethod::promptPay},
                        {"card", PaymentMethod::card},   {"custom", PaymentMethod::custom},
                        {"split", PaymentMethod::split}, {"promptpay", PaymentMethod::cash},
                        {"Card", PaymentMethod::cash},   {"", PaymentMethod::cash}};
  for (const auto& c : cases) {
    EXPECT_EQ(paymentMethodFromName(c.name), c.expected) << c.name;
  }
  EXPECT_STREQ(toName(PaymentMethod::promptPay), "promptPay");
  EXPECT_EQ(toLogText(PaymentMethod::promptPay), "PaymentMethod.promptPay");
}

TEST(PaymentSplitJsonTest, WritesEdcOnlyWhenPresent) {
  PaymentSplit cash{.method = PaymentMethod::cash, .amount = 100};
  // An absent label is still written as null, whereas an absent edc leaves no key at all.
  EXPECT_EQ(cash.toJson().dump(), R"({"method":"cash","amount":100.0,"label":null})");

  PaymentSplit card{.method = PaymentMethod::card,
                    .amount = 99.5,
                    .label = "บัตร",
                    .edc = Json::parse(R"({"txnId":"T1","approval":"A","amount":9950})")};
  Json written = card.toJson();
  EXPECT_EQ(written.dump(),
            R"({"method":"card","amount":99.5,"label":"บัตร","edc":{"txnId":"T1","approval":"A","amount":9950}})");
  PaymentSplit back = PaymentSplit::fromJson(written);
  EXPECT_EQ(back, card);
  // Split equality ignores the order of edc keys, so the text is compared as well to prove that
  // order and number form survive the round trip.
  EXPECT_EQ(back.toJson().dump(), written.dump());
}

TEST(PaymentSplitJsonTest, ReadsLeniently) {
  struct Case {
    const char* text;
    PaymentMethod method;
    bool hasEdc;
  };
  // An edc that is not an object is dropped without an error, while an empty object counts as
  // present. A null method reads like an absent one.
  const Case cases[] = {
      {R"({"amount":5})", PaymentMethod::cash, false},
      {R"({"method":null,"amount":5})", PaymentMethod::cash, false},
      {R"({"method":"promptpay","amount":5})", PaymentMethod::cash, false},
      {R"({"method":"split","amount":5})", PaymentMethod::split, false},
      {R"({"method":"card","amount":5,"edc":"T1"})", PaymentMethod::card, false},
      {R"({"method":"card","amount":5,"edc":[1]})", PaymentMethod::card, false},
      {R"({"method":"card","amount":5,"edc":{}})", PaymentMethod::card, true},
  };
  for (const auto& c : cases) {
    PaymentSplit split = PaymentSplit::fromJson(Json::parse(c.text));
    EXPECT_EQ(split.method, c.method) << c.text;
    EXPECT_EQ(split.edc.has_value(), c.hasEdc) << c.text;
    EXPECT_EQ(split.amount, 5.0);
  }
}

TEST(PaymentSplitJsonTest, WrongTypesFail) {
  // The amount has no default, so absent, null and text amounts all throw. A method given as a
  // number throws too, although an unknown method name does not.
  for (const char* text : {R"({"method":"cash"})", R"({"amount":"5"})", R"({"amount":5,"label":3})",
                           R"({"amount":5,"method":1})", R"({"amount":null})"}) {
    EXPECT_THROW(PaymentSplit::fromJson(Json::parse(text)), JsonTypeError) << text;
  }
}

TEST(PaymentSplitEqualityTest, EdcComparesByEntries) {
  PaymentSplit a{.method = PaymentMethod::card, .amount = 10, .edc = Json::parse(R"({"a":1,"b":"x"})")};
  PaymentSplit reordered = a;
  reordered.edc = Json::parse(R"({"b":"x","a":1})");
  EXPECT_EQ(a, reordered);
  // Equal splits must hash alike, so the hash may not depend on the order of the edc keys either.
  EXPECT_EQ(a.hash(), reordered.hash());

  PaymentSplit otherValue = a;
  otherValue.edc = Json::parse(R"({"a":2,"b":"x"})");
  EXPECT_NE(a, otherValue);
  PaymentSplit none = a;
  // Removing edc entirely also breaks equality, so absent data is distinct from data with entries.
  none.edc = std::nullopt;
  EXPECT_NE(a, none);
  PaymentSplit otherLabel = a;
  otherLabel.label = "x";
  EXPECT_NE(a, otherLabel);
}

}  // namespace
}  // namespace tamberlo
