/*
 * Joins the member document sync, the point cards and the sign-ups into one set of callbacks for
 * the hub. Document and sign-up calls travel together in `operations`, while the watch and the
 * card preparation stand beside them. The callbacks forward to this object's members, so it must
 * outlive the hookup.
 */
#include "app/member_cloud_composition.hpp"

#include "domain/models/common/build_settings.hpp"

namespace tamberlo {

// `joins_` is built from `pointCards_`, so `pointCards_` has to stay declared before it.
MemberCloudComposition::MemberCloudComposition(MemberCloudEnvironment environment, Preferences& preferences)
    : sync_(environment),
      pointCards_(environment, preferences, BuildSettings{}.memberPortalHost),
      joins_(environment, pointCards_, BuildSettings{}.webBackOfficeOrigin) {}

// The callbacks hold `this`: a copy or move of this object would not redirect those already handed
// out.
MemberCloudHookup MemberCloudComposition::hookup() {
  return MemberCloudHookup{
      .operations =
          {
              .ready = [this](std::string storeId) { return sync_.requireReady(std::move(storeId)); },
              .pull = [this](std::string storeId) { return sync_.pull(std::move(storeId)); },
              .push =
                  [this](std::string storeId, nlohmann::ordered_json payload) {
                    return sync_.push(std::move(storeId), std::move(payload));
                  },
              .pullPending = [this](std::string storeId) { return joins_.pullPending(std::move(storeId)); },
              .markConsumed = [this](std::vector<std::string> ids) { return joins_.markConsumed(std::move(ids)); },
          },
      .watchPending =
          [this](const std::string& storeId, std::function<void(bool)> onPending,
                 std::function<void(std::exception_ptr)> onError) {
            return joins_.watchPending(storeId, std::move(onPending), std::move(onError));
          },
      .preparePointCard = [this](const Member& member) { return pointCards_.prepare(member); },
  };
}

}  // namespace tamberlo
