/*
 * Maps tag fields and layout styles to the names shown to the user, with one fixed text for each
 * value.
 */
#include "features/admin/price_tags/price_tag_names.hpp"

namespace tamberlo {

QString priceTagFieldName(PriceTagField field) {
  switch (field) {
    case PriceTagField::shopName:
      return "ชื่อร้าน";
    case PriceTagField::category:
      return "หมวดหมู่";
    case PriceTagField::productName:
      return "ชื่อสินค้า";
    case PriceTagField::price:
      return "ราคาขาย";
    case PriceTagField::unit:
      return "หน่วยนับ";
    case PriceTagField::barcode:
      return "บาร์โค้ด";
  }
  // Reached only by a value outside the enum, which gets an empty name. Without a default case,
  // compilers that check enum switches can report a value left out.
  return {};
}

QString priceTagLayoutName(PriceTagLayoutStyle layout) {
  switch (layout) {
    case PriceTagLayoutStyle::standard:
      return "มาตรฐาน";
    case PriceTagLayoutStyle::priceFocus:
      return "เน้นราคา";
    case PriceTagLayoutStyle::compact:
      return "กระชับ";
    case PriceTagLayoutStyle::hotSale:
      return "HOT SALE";
  }
  return {};
}

}  // namespace tamberlo
