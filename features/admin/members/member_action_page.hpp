#pragma once

#include "domain/models/members/member.hpp"
#include "ui/frames/pos_workspace.hpp"

namespace tamberlo {

// What can be done with one member: its points, its store credit or its
// card. Pops with "points", "credit" or "card"; the back button with none.
// Shows the figures of the member it was given.
class MemberActionPage : public PosWorkspace {
  Q_OBJECT

 public:
  explicit MemberActionPage(const Member& member, QWidget* parent = nullptr);
};

}  // namespace tamberlo
