#pragma once

#include <QFileDialog>
#include <QString>

namespace tamberlo {

// Qt ships no Thai for its file dialog, so this is Qt's own dialog (the
// system's cannot be relabelled) with every label, button and tooltip in
// Thai. It opens in `folder`, made first when missing: over a missing folder
// the dialog would fall back to the program's own folder. `start` is a file
// name in that folder to offer, or empty.
QFileDialog* makeThaiFileDialog(QWidget* parent, const QString& title, const QString& folder, const QString& start,
                                const QString& filter, QFileDialog::AcceptMode mode);

}  // namespace tamberlo
