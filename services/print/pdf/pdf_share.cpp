/*
 * Hands the PDF's bytes, copied unchanged into a string, to the save dialog with the suggested
 * file name.
 */
#include "services/print/pdf/pdf_share.hpp"

namespace tamberlo {

Future<std::optional<std::string>> sharePdf(FileDialogs& dialogs, const std::vector<std::uint8_t>& pdf,
                                            std::string fileName) {
  return dialogs.saveFile({"บันทึกไฟล์ PDF", std::move(fileName), std::string(pdf.begin(), pdf.end())});
}

}  // namespace tamberlo
