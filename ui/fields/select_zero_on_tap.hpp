#pragma once

class QLineEdit;

namespace tamberlo {

// A tap on the field while its text reads as zero selects the whole text, so
// the next digit replaces it.
void selectZeroOnTap(QLineEdit* field);

}  // namespace tamberlo
