#include "services/tax/service_contact_store.hpp"

#include <algorithm>

#include "platform/uuid/uuid.hpp"

namespace tamberlo {
namespace {

bool sameCustomer(const ServiceContact& a, const ServiceContact& b) {
  if (a.storeId != b.storeId || a.kind != b.kind) return false;
  auto both = [](const std::string& x, const std::string& y) { return !x.empty() && x == y; };
  return both(a.phone, b.phone) || both(a.billRef, b.billRef) ||
         (both(a.accountNo, b.accountNo) && a.bankName == b.bankName) || both(a.customerName, b.customerName);
}

}  // namespace

Future<ServiceContact> ServiceContactStore::remember(ServiceContact contact) {
  auto saved = std::find_if(contacts_.begin(), contacts_.end(),
                            [&](const ServiceContact& c) { return sameCustomer(c, contact); });
  if (saved != contacts_.end()) {
    contact.id = saved->id;
    *saved = contact;
  } else {
    contact.id = newUuidV4();
    contacts_.push_back(contact);
  }
  return Future<ServiceContact>::value(contact);
}

}  // namespace tamberlo
