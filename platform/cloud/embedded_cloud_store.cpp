#include "platform/cloud/embedded_cloud_store.hpp"

namespace tamberlo {

EmbeddedCloudStore::EmbeddedCloudStore(Scheduler& scheduler, const std::string& databaseFile)
    : scheduler_(scheduler), database_(databaseFile) {}

WrittenDocuments EmbeddedCloudStore::commit(const std::vector<WriteOperation>& writes,
                                            const std::vector<ReadPrecondition>& preconditions) {
  WrittenDocuments written = database_.commit(writes, preconditions, serverTime());
  if (written.empty()) return written;
  auto keep = listeners_;
  std::vector<std::pair<uint64_t, std::shared_ptr<ChangeListener>>> snapshot(keep->entries.begin(),
                                                                             keep->entries.end());
  for (auto& [id, listener] : snapshot) {
    if (keep->entries.count(id)) (*listener)(written);
  }
  return written;
}

Subscription EmbeddedCloudStore::listen(ChangeListener listener) {
  const uint64_t id = ++listeners_->nextId;
  listeners_->entries.emplace(id, std::make_shared<ChangeListener>(std::move(listener)));
  std::weak_ptr<Listeners> weak = listeners_;
  return Subscription([weak, id] {
    if (auto l = weak.lock()) l->entries.erase(id);
  });
}

}  // namespace tamberlo
