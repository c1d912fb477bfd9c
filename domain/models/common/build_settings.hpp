#pragma once

#include <string>

namespace tamberlo {

// Values built into the program that several parts share. They live in one
// record, so no code carries them as literals of its own.
struct BuildSettings {
  // The demo shop's fixed owner PIN, also shown to users in its notices.
  std::string demoOwnerPin = "7052";
  // The PIN given to a new shop owner when none is chosen.
  std::string defaultOwnerPin = "7052";
  // Shop code of the partner shop whose catalogue comes from a central seed.
  std::string partnerShopCode = "0898765432";
  // The https origin of the web back office, where the public sign-up page
  // lives ("/m/" + shop code).
  std::string webBackOfficeOrigin = "https://tamberlo.web.app";
  // The public web host of the member portal that point-card links open.
  std::string memberPortalHost = "tamberlo.web.app";
  // The web back office's host name: shops other than the demo shop sign
  // in there ("https://" + host + "/#/login").
  std::string webBackOfficeHost = "tamberlo.web.app";
  // Where an owner who lost access asks for the account back (the privacy
  // page shows and copies it).
  std::string supportContactEmail = "support@tamberlo.app";
  // The card-terminal provider's merchant sign-up page, which the Beam Bolt+
  // onboarding panel copies for the owner.
  std::string beamMerchantSignUpUrl = "https://www.beamcheckout.com/";
  // The street map's tile service ("{z}/{x}/{y}.png" below it), the public
  // OpenStreetMap tiles, and the User-Agent its usage policy asks for.
  std::string mapTileBase = "https://tile.openstreetmap.org";
  std::string mapUserAgent = "tamberlo/" + projectVersion() + " (point of sale)";
  // LINE's sites: the add-friend short links ("/R/ti/p/@id" below it), the
  // LIFF links ("/" + LIFF id), the Official Account Manager and the
  // developers' site (its console at "/console/").
  std::string lineShortLinkBase = "https://line.me";
  std::string lineLiffBase = "https://liff.line.me";
  std::string lineOfficialAccountManagerUrl = "https://manager.line.biz/";
  std::string lineDevelopersBase = "https://developers.line.biz";
  // The build's version and build number, from the project's version in
  // CMakeLists.txt; shown on the login page, the till's headers, its device
  // and sync dialogs and the customer display.
  std::string appVersion = projectVersion();
  std::string buildNumber = projectBuildNumber();

  // The version as the screens show it: "v" + the version.
  std::string versionText() const { return "v" + appVersion; }

 private:
  static std::string projectVersion();
  static std::string projectBuildNumber();
};

// The settings of this build.
const BuildSettings& buildSettings();

}  // namespace tamberlo
