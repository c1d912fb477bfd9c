#pragma once

#include "domain/models/staff_permission.hpp"

class QWidget;

namespace tamberlo {

class TillProviders;

// Whether the current staff permission set holds `permission`; when not,
// the notice "ไม่มีสิทธิ์" and the permission's label on `context`.
bool allowStaffSetting(TillProviders& hub, const QWidget* context, StaffPermission permission);

}  // namespace tamberlo
