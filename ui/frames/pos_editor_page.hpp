#pragma once

#include <QWidget>
#include <vector>

#include "ui/frames/pos_form_page.hpp"

class QScrollArea;

namespace tamberlo {

// A form page for editors: the body with padding and an action bar at the
// bottom. When the card is short (below 360, or below 480 with text scaled
// above 1.5) the layout is tight, and a scrollable editor scrolls body and
// actions together; otherwise the action bar stays pinned.
class PosEditorPage : public PosFormPage {
  Q_OBJECT

 public:
  PosEditorPage(const QString& title, QWidget* body, std::vector<QWidget*> actions, bool scrollable,
                QWidget* parent = nullptr);

  // For the current card size.
  bool isTight() const;
  bool scrollsTogether() const;
  QWidget* actionBar() const;
};

}  // namespace tamberlo
