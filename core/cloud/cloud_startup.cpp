/*
 * Starts the cloud client, applies the document settings and then brings up App Check, in that
 * order. Later callers enter through ensureAppCheckReady, which goes through activation and the
 * token check again. Both paths write the one status that screens read, and the gates and the
 * single flight let concurrent callers share a run. Failures of these steps end as debug lines.
 */
#include "core/cloud/cloud_startup.hpp"

#include "core/cloud/safe_cloud_diagnostic.hpp"
#include "core/error_text.hpp"
#include "platform/cloud/cloud_error.hpp"

namespace tamberlo {

namespace {

// Only a CloudException carries a code; for other errors the empty answer later becomes
// "app-check/unknown".
std::optional<std::string> cloudCodeOf(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const CloudException& e) {
    return e.code();
  } catch (...) {
    return std::nullopt;
  }
}

// Debug text of a start-up failure; the kit's errors may carry addresses,
// tokens or the API key.
std::string safeErrorText(const std::exception_ptr& error) { return safeCloudDiagnostic(errorText(error)); }

}  // namespace

void configureFirestoreForStartup(CloudApp& app) {
  app.configureDocuments({.persistenceEnabled = true, .unlimitedCache = true});
}

// appCheck is captured by reference, and the app, scheduler and logger are held by reference, so
// all four must outlive this object.
CloudStartup::CloudStartup(CloudApp& app, AppCheck& appCheck, Scheduler& scheduler, Logger& logger,
                           CloudOptions options)
    : app_(app),
      scheduler_(scheduler),
      logger_(logger),
      options_(std::move(options)),
      tokenReadiness_(
          scheduler, [&appCheck](bool forceRefresh) { return appCheck.token(forceRefresh); }, cloudCodeOf,
          kAppCheckStepLimit) {}

Future<bool> CloudStartup::initializeFirebase() {
  if (!options_.configured()) {
    logger_.debug(
        "Cloud client skipped: set the cloud API key, app id and messaging sender id "
        "(and the auth domain for web sign-in)");
    co_return false;
  }
  // A client already present ends the call here, so the settings and the App Check bootstrap are
  // not repeated.
  if (app_.exists()) co_return true;
  std::exception_ptr failure;
  try {
    co_await withTimeout(scheduler_, app_.initialize(options_), kInitializeLimit, "cloud client start");
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    logger_.debug("Firebase.initializeApp soft-fail: " + safeErrorText(failure));
    // The client is asked again because it may exist even though its start reported a failure or
    // ran out of time.
    co_return app_.exists();
  }
  try {
    configureFirestoreForStartup(app_);
  } catch (...) {
    // The client is already running at this point, so refused settings do not stop the App Check
    // step.
    logger_.debug("Firestore settings soft-fail: " + safeErrorText(std::current_exception()));
  }
  co_await bootstrapAppCheck();
  co_return true;
}

Future<bool> CloudStartup::bootstrapAppCheck() {
  return bootstrapGate_.waitFor([this] { return bootstrapNow(); });
}

// The answer is that of activation alone. bootstrapGate_ keeps a true answer, so a failed token
// check does not cause another bootstrap, while a failed activation lets the next call try again.
Future<bool> CloudStartup::bootstrapNow() {
  const bool activated = co_await ensureProviderActivated();
  if (!activated) co_return false;
  // The token check only updates the status here.
  co_await verifyToken(true);
  co_return true;
}

Future<bool> CloudStartup::ensureAppCheckReady(bool forceRefresh) {
  return readyRun_.run([this, forceRefresh] { return ensureAppCheckReadyNow(forceRefresh); });
}

Future<bool> CloudStartup::ensureAppCheckReadyNow(bool forceRefresh) {
  if (!app_.exists()) {
    status_ = {.ok = false, .code = "skipped", .message = "Firebase ยังไม่พร้อม"};
    co_return false;
  }
  const bool activated = co_await ensureProviderActivated();
  if (!activated) co_return false;
  co_return co_await verifyToken(forceRefresh);
}

// The limit bounds this wait, not the activation itself: activationGate_ still holds a run that
// timed out, and the next caller joins it. An activation that answers false keeps the status it
// set; only an error or a time-out writes "failed" here.
Future<bool> CloudStartup::ensureProviderActivated() {
  std::exception_ptr failure;
  try {
    co_return co_await withTimeout(scheduler_, activationGate_.waitFor([this] { return activateAppCheck(); }),
                                   kAppCheckStepLimit, "App Check activation");
  } catch (...) {
    failure = std::current_exception();
  }
  const std::string code =
      isTimeoutError(failure) ? "app-check/timeout" : safeAppCheckFailureCode(cloudCodeOf(failure));
  status_ = {.ok = false, .code = "failed", .message = "ยังเปิดใช้การยืนยันแอปไม่ได้ (" + code + ")"};
  logger_.debug("App Check activation: " + code);
  co_return false;
}

// This platform activates no App Check provider: sign-in and password
// recovery go through the web back office.
Future<bool> CloudStartup::activateAppCheck() {
  // Answering false rather than failing keeps this "skipped" status from being replaced by
  // "failed".
  status_ = {.ok = false, .code = "skipped", .message = "เครื่องนี้ใช้การเข้าสู่ร้านและการกู้รหัสผ่านผ่านเว็บ TAMBERLO"};
  return Future<bool>::value(false);
}

// Only the message changes; ok and code stay as activation left them. A good token is therefore
// not enough: with status_.ok false, the answer is false even when result.ok is true.
Future<bool> CloudStartup::verifyToken(bool forceRefresh) {
  const AppCheckTokenReadinessResult result = co_await tokenReadiness_.check(forceRefresh);
  const bool wasOk = status_.ok;
  status_ = {.ok = status_.ok,
             .code = status_.code,
             .message = result.ok ? "ตรวจโทเคน App Check สำเร็จ" : "ยังยืนยันโทเคนไม่ได้ (" + result.code + ")"};
  if (!result.ok) logger_.debug("App Check token check: " + result.code);
  co_return wasOk&& result.ok;
}

}  // namespace tamberlo
