/*
 * Exercises the payment channel list from reading a single stored channel to repairing and
 * comparing whole lists. A channel read from JSON is completed from the builtin with the same id,
 * or from plain defaults. Merchant boxes are recognised by id or by a loosely compared name, and
 * that decides whether a QR payload is kept. List repair first folds old terminal ids into
 * edc_beam_bolt, then appends required channels that are absent. The last test defines which edits
 * count as changes to owner settings.
 */
#include "domain/models/payments/payment_channel.hpp"

#include <gtest/gtest.h>

#include "domain/models/common/json_error.hpp"

namespace tamberlo {
namespace {

using Json = nlohmann::ordered_json;
using K = PaymentChannelKind;

// Keeps list order, so comparing the result checks both membership and position.
std::vector<std::string> idsOf(const std::vector<PaymentChannel>& channels) {
  std::vector<std::string> ids;
  for (const auto& c : channels) ids.push_back(c.id);
  return ids;
}

// Dereferences the lookup result directly, so the id must be one of the builtins. The channel
// comes back by value and can be altered without touching the defaults.
PaymentChannel builtin(const char* id) { return *PaymentChannel::builtinById(id); }

// Builds a channel as an owner might add it, with the "cash" icon and no payload, so that id,
// name, kind and enabled are what the tests vary.
PaymentChannel owned(const char* id, const char* name, K kind = K::custom, bool enabled = true) {
  return PaymentChannel{id, name, "cash", kind, enabled, ""};
}

TEST(PaymentChannel, BuiltinsAreTheFourteenDefaultsInOrder) {
  EXPECT_EQ(idsOf(PaymentChannel::builtins()),
            (std::vector<std::string>{"cash", "promptpay", "transfer", "card", "edc_scb", "edc_kbank", "edc_krungthai",
                                      "edc_beam_bolt", "truemoney", "linepay", "paotang", "welfare", "thaihelp",
                                      "member_credit"}));
  const auto beam = builtin("edc_beam_bolt");
  EXPECT_EQ(beam.name, "Beam Bolt+");
  EXPECT_EQ(beam.iconKey, "contactless");
  EXPECT_EQ(beam.kind, K::edc);
  EXPECT_FALSE(beam.enabled);
  EXPECT_FALSE(builtin("linepay").enabled);
  // The older id "edc_beam" is not a builtin. Lookup is exact, so " cash" fails here even though
  // fromJson trims the id it reads.
  EXPECT_FALSE(PaymentChannel::builtinById("edc_beam").has_value());
  EXPECT_FALSE(PaymentChannel::builtinById(" cash").has_value());
}

// One stored map and the six values expected from reading it. The name field becomes the test's
// suffix, so it must be unique and use only letters, digits and underscores.
struct ChannelReadCase {
  const char* name;
  Json map;
  std::string id, channelName, iconKey;
  K kind;
  bool enabled;
  std::string payload;
};

class PaymentChannelRead : public testing::TestWithParam<ChannelReadCase> {};

TEST_P(PaymentChannelRead, FillsFromTheBuiltinOrDefaults) {
  const auto& c = GetParam();
  const auto channel = PaymentChannel::fromJson(c.map);
  EXPECT_EQ(channel.id, c.id);
  EXPECT_EQ(channel.name, c.channelName);
  EXPECT_EQ(channel.iconKey, c.iconKey);
  EXPECT_EQ(channel.kind, c.kind);
  EXPECT_EQ(channel.enabled, c.enabled);
  EXPECT_EQ(channel.qrPayload, c.payload);
}

// The cases trace the fallbacks. A builtin id supplies name, icon and kind, and its kind beats a
// stored one; otherwise the name falls back to the id, the icon to "cash" and the kind to custom.
// Kind text is case-sensitive, so "EDC" also becomes custom. For id "tm2", the name "True Money"
// keeps payload "000201" while "Wallet" loses it. Names are trimmed only for that comparison: the
// blanks around the paotang name stay in the result.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaymentChannelRead,
    testing::Values(
        ChannelReadCase{
            "builtin_id_with_blanks", {{"id", "  promptpay "}}, "promptpay", "พร้อมเพย์", "qr", K::promptPay, true, ""},
        ChannelReadCase{"builtin_kind_wins",
                        {{"id", "promptpay"}, {"kind", "custom"}, {"enabled", false}},
                        "promptpay",
                        "พร้อมเพย์",
                        "qr",
                        K::promptPay,
                        false,
                        ""},
        ChannelReadCase{"owner_edc", {{"id", "my_edc"}, {"kind", "edc"}}, "my_edc", "my_edc", "cash", K::edc, true, ""},
        ChannelReadCase{
            "unknown_kind", {{"id", "my_edc"}, {"kind", "EDC"}}, "my_edc", "my_edc", "cash", K::custom, true, ""},
        ChannelReadCase{"kind_not_text", {{"id", "x"}, {"kind", 2}}, "x", "x", "cash", K::custom, true, ""},
        ChannelReadCase{"numeric_id", {{"id", 42}}, "42", "42", "cash", K::custom, true, ""},
        ChannelReadCase{"no_id", Json::object(), "", "", "cash", K::custom, true, ""},
        ChannelReadCase{
            "member_credit", {{"id", "member_credit"}}, "member_credit", "เงินเซนต์", "wallet", K::custom, true, ""},
        ChannelReadCase{"truemoney_by_name_keeps_payload",
                        {{"id", "tm2"}, {"name", "True Money"}, {"qrPayload", "000201"}},
                        "tm2",
                        "True Money",
                        "cash",
                        K::custom,
                        true,
                        "000201"},
        ChannelReadCase{"other_name_drops_payload",
                        {{"id", "tm2"}, {"name", "Wallet"}, {"qrPayload", "000201"}},
                        "tm2",
                        "Wallet",
                        "cash",
                        K::custom,
                        true,
                        ""},
        ChannelReadCase{"paotang_by_trimmed_name",
                        {{"id", "pt"}, {"name", " เป๋าตัง "}, {"qrPayload", "abc"}},
                        "pt",
                        " เป๋าตัง ",
                        "cash",
                        K::custom,
                        true,
                        "abc"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaymentChannel, WrongTypesFailTheRead) {
  // Unlike a kind that is not text, which falls back to custom, these fields throw. The payload
  // case uses the id "truemoney", a channel whose payload is actually read.
  for (const Json& map : {Json{{"id", "x"}, {"name", 5}}, Json{{"id", "x"}, {"iconKey", true}},
                          Json{{"id", "x"}, {"enabled", "true"}}, Json{{"id", "truemoney"}, {"qrPayload", 1}}}) {
    EXPECT_THROW(PaymentChannel::fromJson(map), JsonTypeError) << map.dump();
  }
}

TEST(PaymentChannel, WritesThePayloadOnlyForMerchantBoxes) {
  // The name "TRUE moNey" qualifies because case and blanks are ignored, yet it is written back
  // exactly as entered.
  const auto box = PaymentChannel::fromJson({{"id", "tm2"}, {"name", "TRUE moNey"}, {"qrPayload", "000201"}});
  EXPECT_EQ(box.toJson().dump(),
            R"({"id":"tm2","name":"TRUE moNey","iconKey":"cash","kind":"custom","enabled":true,"qrPayload":"000201"})");
  // copyWith accepts a payload on any channel, but writing drops it for one that is not a merchant
  // box. Such a payload is lost on the next save.
  const auto card = builtin("card").copyWith({.qrPayload = "ignored"});
  EXPECT_FALSE(card.toJson().contains("qrPayload"));
  EXPECT_EQ(PaymentChannel::fromJson(box.toJson()), box);
}

TEST(PaymentChannel, CopyWithKeepsTheId) {
  const auto c = builtin("cash").copyWith({.name = "Cash", .enabled = false});
  EXPECT_EQ(c.id, "cash");
  EXPECT_EQ(c.name, "Cash");
  EXPECT_FALSE(c.enabled);
  EXPECT_EQ(c.iconKey, "cash");
}

TEST(PaymentChannel, RecognisesBoxesAndBuiltins) {
  // The flags follow the order of the five checks in the loop below.
  struct Case {
    PaymentChannel channel;
    bool trueMoney, linePay, paotang, ownerManaged, builtin;
  };
  // The rows show that the checks are independent. The kind promptPay alone makes "qr2" owner
  // managed but not builtin, and a box with its own id counts as builtin once its name matches.
  // The card channel comes from the default list and still answers false to isBuiltin, so that
  // check is narrower than membership of the list.
  const Case cases[] = {
      {builtin("truemoney"), true, false, false, true, true},
      {owned("x", "  Line PAY  "), false, true, false, true, true},
      {owned("x", "LINE\u00a0Pay"), false, false, false, false, false},  // only plain blanks are dropped
      {builtin("paotang"), false, false, true, true, false},
      {builtin("promptpay"), false, false, false, true, true},
      {owned("qr2", "QR", K::promptPay), false, false, false, true, false},
      {builtin("card"), false, false, false, false, false},
      {builtin("cash"), false, false, false, false, true},
  };
  for (const auto& c : cases) {
    // Two rows share the id "x", so the name is added to tell failures apart.
    SCOPED_TRACE(c.channel.id + "/" + c.channel.name);
    EXPECT_EQ(c.channel.isTrueMoneyBox(), c.trueMoney);
    EXPECT_EQ(c.channel.isLinePayBox(), c.linePay);
    EXPECT_EQ(c.channel.isPaotang(), c.paotang);
    EXPECT_EQ(c.channel.isOwnerManaged(), c.ownerManaged);
    EXPECT_EQ(c.channel.isBuiltin(), c.builtin);
  }
}

TEST(PaymentChannel, UsesUploadedQrForTransferAndPaotangWithoutPayload) {
  EXPECT_TRUE(builtin("transfer").usesUploadedQr());
  EXPECT_TRUE(builtin("paotang").usesUploadedQr());
  // A payload lets the QR be produced from text, so paotang stops relying on an uploaded picture
  // once one is set.
  EXPECT_FALSE(builtin("paotang").copyWith({.qrPayload = "0002"}).usesUploadedQr());
  EXPECT_FALSE(builtin("truemoney").usesUploadedQr());
}

TEST(PaymentChannel, IconsByKey) {
  EXPECT_EQ(builtin("welfare").icon(), PaymentChannelIcon::contactless);
  EXPECT_EQ(builtin("thaihelp").icon(), PaymentChannelIcon::volunteerActivism);
  EXPECT_EQ(PaymentChannelIcons::iconFor("store"), PaymentChannelIcon::storefront);
  // An empty key and a key with different case both fall back to the payments icon, so keys must
  // match exactly.
  EXPECT_EQ(PaymentChannelIcons::iconFor(""), PaymentChannelIcon::payments);
  EXPECT_EQ(PaymentChannelIcons::iconFor("Cash"), PaymentChannelIcon::payments);
  EXPECT_STREQ(materialIconName(PaymentChannelIcons::iconFor("scan")), "qr_code_scanner");
}

TEST(PaymentChannelEnsureBuiltins, EmptyListGetsTheFiveRequired) {
  const auto out = PaymentChannel::ensureBuiltins({});
  // This is the order in which absent required channels are appended. The other defaults, such as
  // card, are not forced into a list.
  EXPECT_EQ(idsOf(out), (std::vector<std::string>{"cash", "promptpay", "transfer", "truemoney", "linepay"}));
  EXPECT_EQ(out[3], builtin("truemoney"));
  EXPECT_TRUE(PaymentChannel::needsBuiltinRestore({}));
  // The repaired list needs no further repair, so a caller that checks first does not restore
  // again and again.
  EXPECT_FALSE(PaymentChannel::needsBuiltinRestore(out));
}

TEST(PaymentChannelEnsureBuiltins, LookalikeBoxesCountAsPresent) {
  // The two boxes have their own ids, but their names match once case and blanks are ignored. They
  // satisfy the linepay and truemoney requirements, so no second box is added and the list comes
  // back untouched.
  const std::vector<PaymentChannel> list = {builtin("cash"), builtin("promptpay"), builtin("transfer"),
                                            owned("own_lp", "  LINE   PAY "), owned("own_tm", "truemoney")};
  EXPECT_EQ(PaymentChannel::ensureBuiltins(list), list);
  EXPECT_FALSE(PaymentChannel::needsBuiltinRestore(list));
  // With own_lp covering linepay, only truemoney is absent, and a single gap is enough to ask for
  // a restore.
  EXPECT_TRUE(PaymentChannel::needsBuiltinRestore(
      {builtin("cash"), builtin("promptpay"), builtin("transfer"), owned("own_lp", "LINE Pay")}));
}

TEST(PaymentChannelEnsureBuiltins, MergesTheLegacyTerminals) {
  // Two old terminals, one enabled and one disabled, sit among current ones. Both are removed and
  // a single edc_beam_bolt follows edc_krungthai. The four absent required channels come after it,
  // which shows that the merge runs before the restore.
  const std::vector<PaymentChannel> list = {builtin("cash"), builtin("edc_kbank"),
                                            owned("edc_beam", "Beam", K::edc, true), builtin("edc_krungthai"),
                                            owned("edc_bolt", "Bolt", K::edc, false)};
  const auto out = PaymentChannel::ensureBuiltins(list);
  EXPECT_EQ(idsOf(out), (std::vector<std::string>{"cash", "edc_kbank", "edc_krungthai", "edc_beam_bolt", "promptpay",
                                                  "transfer", "truemoney", "linepay"}));
  const auto& merged = out[3];
  EXPECT_EQ(merged.name, "Beam Bolt+");
  // One enabled source is enough: edc_beam was on and edc_bolt off, and the merged channel is on.
  EXPECT_TRUE(merged.enabled);
  EXPECT_EQ(merged.iconKey, "contactless");
  EXPECT_EQ(merged.kind, K::edc);
}

// The enabled value may be empty only when no edc_beam_bolt is expected in the output, because the
// test dereferences it for each channel with that id.
struct MigrateCase {
  const char* name;
  std::vector<PaymentChannel> in;
  std::vector<std::string> ids;
  std::optional<bool> beamBoltEnabled;
};

class PaymentChannelMigrate : public testing::TestWithParam<MigrateCase> {};

TEST_P(PaymentChannelMigrate, MergesIntoBeamBolt) {
  const auto& c = GetParam();
  const auto out = PaymentChannel::migrateLegacyEdcChannels(c.in);
  EXPECT_EQ(idsOf(out), c.ids);
  for (const auto& ch : out) {
    if (ch.id != "edc_beam_bolt") continue;
    EXPECT_EQ(ch.name, "Beam Bolt+");
    EXPECT_EQ(ch.enabled, *c.beamBoltEnabled);
  }
}

// Wherever entries are merged, one edc_beam_bolt remains at the end, enabled if any source was. In
// duplicates_dropped two disabled current entries and an enabled "edc_beam" become a single
// enabled one. In disabled_bolt_appended the only source is off, so the result stays off. A lone
// current entry only gets its name reset, and a list without these ids passes through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaymentChannelMigrate,
    testing::Values(MigrateCase{"disabled_bolt_appended",
                                {builtin("cash"), owned("edc_bolt", "Bolt", K::edc, false)},
                                {"cash", "edc_beam_bolt"},
                                false},
                    MigrateCase{"current_channel_enabled_wins",
                                {builtin("edc_krungthai"), owned("edc_beam", "B", K::edc, false),
                                 builtin("edc_beam_bolt").copyWith({.enabled = true})},
                                {"edc_krungthai", "edc_beam_bolt"},
                                true},
                    MigrateCase{"duplicates_dropped",
                                {builtin("edc_beam_bolt"), builtin("cash"), owned("edc_beam", "B", K::edc, true),
                                 builtin("edc_beam_bolt")},
                                {"cash", "edc_beam_bolt"},
                                true},
                    MigrateCase{"renamed_current",
                                {builtin("cash"), builtin("edc_beam_bolt").copyWith({.name = "Beam", .enabled = true})},
                                {"cash", "edc_beam_bolt"},
                                true},
                    MigrateCase{"nothing_to_do", {builtin("cash"), builtin("card")}, {"cash", "card"}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PaymentChannelMigrate, RenameKeepsEverythingElse) {
  const auto renamed = builtin("edc_beam_bolt").copyWith({.name = "Beam", .iconKey = "card", .enabled = true});
  const auto out = PaymentChannel::migrateLegacyEdcChannels({renamed});
  // The custom icon "card" and the enabled flag survive; only the name returns to the default.
  EXPECT_EQ(out[0], renamed.copyWith({.name = "Beam Bolt+"}));
}

TEST(PaymentChannelOwnerSettings, DetectsOwnerOnlyChanges) {
  const auto base = PaymentChannel::ensureBuiltins(PaymentChannel::builtins());
  // Returns an edited copy and leaves base alone. The id must occur in base, or the copy equals
  // base and the comparison proves nothing.
  auto with = [&](const std::string& id, const PaymentChannel::Patch& patch) {
    auto list = base;
    for (auto& c : list) {
      if (c.id == id) c = c.copyWith(patch);
    }
    return list;
  };
  auto moved = base;
  const auto linePay = std::find_if(moved.begin(), moved.end(), [](const auto& c) { return c.id == "linepay"; });
  // Needs linepay to be present and not first. In the default order its neighbour is truemoney, so
  // two merchant boxes trade places without any field changing.
  std::iter_swap(linePay, linePay - 1);

  EXPECT_TRUE(PaymentChannel::ownerSettingsUnchanged(base, base));
  // The card channel is not owner managed, so renaming it is not an owner change. The edits below
  // touch promptpay and truemoney, which are.
  EXPECT_TRUE(PaymentChannel::ownerSettingsUnchanged(base, with("card", {.name = "Visa"})));
  EXPECT_FALSE(PaymentChannel::ownerSettingsUnchanged(base, with("promptpay", {.enabled = false})));
  EXPECT_FALSE(PaymentChannel::ownerSettingsUnchanged(base, with("truemoney", {.qrPayload = "0002"})));
  EXPECT_FALSE(PaymentChannel::ownerSettingsUnchanged(base, moved));
  // No merchant box is edited here, but removing an earlier channel shifts each of them one place
  // forward. Position in the whole list is therefore part of the comparison, not just the order
  // among the boxes.
  auto removedBefore = base;
  removedBefore.erase(removedBefore.begin() + 3);  // "card", ahead of every merchant box
  EXPECT_FALSE(PaymentChannel::ownerSettingsUnchanged(base, removedBefore));
  auto addedBox = base;
  // A new box is noticed although its id is unknown, because the name alone marks it as a merchant
  // box.
  addedBox.push_back(owned("tm2", "TrueMoney"));
  EXPECT_FALSE(PaymentChannel::ownerSettingsUnchanged(base, addedBox));
}

}  // namespace
}  // namespace tamberlo
