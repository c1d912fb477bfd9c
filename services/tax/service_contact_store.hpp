// Least form of the counter-service contact book: created and hydrated by the till's holder, and remembers contacts in memory; to be completed by the store's own work.
#pragma once

#include <vector>

#include "domain/models/service_contact.hpp"
#include "platform/async/future.hpp"
#include "services/stores/stand_in_store.hpp"

namespace tamberlo {

// The saved customers of the counter services.
class ServiceContactStore : public StandInStore {
 public:
  // Saves the contact for its shop: a saved contact of the same shop and
  // kind with the same phone digits, bill reference, account (with its
  // bank) or name is updated in place, keeping its id; otherwise the
  // contact is added with a new id.
  Future<ServiceContact> remember(ServiceContact contact);

  const std::vector<ServiceContact>& contacts() const { return contacts_; }

 private:
  std::vector<ServiceContact> contacts_;
};

}  // namespace tamberlo
