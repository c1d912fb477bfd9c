#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "services/payments/edc_terminal_config.hpp"
#include "ui/frames/pos_workspace.hpp"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace tamberlo {

// The label of a link kind in the drop-down and in channel subtitles.
QString edcLinkLabel(EdcLinkType type);
// The editor's title of a provider: "SCB EDC", …, "Beam Bolt+".
QString edcEditorTitle(EdcProvider provider);

// One provider's terminal configuration: on/off, test mode, link kind,
// ids, address and time-out, with the Beam Bolt+ panels under the form.
// "ใช้ค่านี้" hands the edited configuration to `onSave`; nothing is stored
// here.
class EdcEditPage : public PosWorkspace {
  Q_OBJECT

 public:
  EdcEditPage(EdcTerminalConfig config, std::function<void(EdcTerminalConfig)> onSave,
              std::vector<QWidget*> extraPanels, QWidget* parent = nullptr);

  // The form's values as a configuration: the texts trimmed, the time-out
  // read as a whole number (120 when it is not one) and kept to 15..600.
  static EdcTerminalConfig edited(const EdcTerminalConfig& config, EdcLinkType link, const QString& merchantId,
                                  const QString& terminalId, const QString& address, const QString& timeout,
                                  bool enabled, bool demo);

 private:
  void apply();

  EdcTerminalConfig config_;
  std::function<void(EdcTerminalConfig)> onSave_;
  QCheckBox* enabled_ = nullptr;
  QCheckBox* demo_ = nullptr;
  QComboBox* link_ = nullptr;
  QLineEdit* mid_ = nullptr;
  QLineEdit* tid_ = nullptr;
  QLineEdit* addr_ = nullptr;
  QLineEdit* timeout_ = nullptr;
};

}  // namespace tamberlo
