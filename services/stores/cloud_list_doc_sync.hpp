#pragma once

#include "services/stores/list_doc_sync.hpp"
#include "services/stores/store_cloud.hpp"

namespace tamberlo {

// The list-document calls on the cloud documents. Stand-in until the shared
// shop document sync takes their place; it leaves out the payload-size
// check, which the document database's own limit covers meanwhile.
class CloudListDocSync : public ListDocSync {
 public:
  static constexpr const char* kDeviceOnlyMessage = "ร้านนี้ใช้บนเครื่องนี้ ข้อมูลยังไม่เชื่อมคลาวด์หรือเครื่องอื่น";
  static constexpr const char* kDemoMessage = "โหมดเดโม่ · บันทึกข้อมูลในเครื่องนี้ ไม่ส่งข้อมูลทดลองขึ้นคลาวด์";
  static constexpr const char* kNoShopMessage = "ไม่พบรหัสร้าน";
  static constexpr const char* kNoCloudMessage = "คลาวด์ยังไม่พร้อมบนเครื่องนี้";
  static constexpr const char* kBadShapeMessage = "รูปแบบข้อมูลบนคลาวด์ไม่ถูกต้อง";
  static constexpr const char* kOtherShopMessage = "ข้อมูลชุดนี้ไม่ตรงกับร้านที่กำลังซิงค์";
  static constexpr const char* kCloudNotReady = "คลาวด์ยังไม่พร้อม";

  explicit CloudListDocSync(StoreCloud cloud) : cloud_(std::move(cloud)) {}

  Future<void> pushListDoc(const ListDocument& document, Rows rows, const std::string& storeId,
                           bool throwOnFailure = false) override;
  Future<ShopCloudSyncResult> pullListDoc(Apply apply, const ListDocument& document, LocalRows localRows,
                                          const std::string& storeId, TimeOf timeOf) override;

 private:
  Future<void> pushNow(ListDocument document, Rows rows, std::string shop);
  Future<void> writeDocument(DocumentPath path, CloudMap data, std::string shop);
  Future<ShopCloudSyncResult> pullNow(Apply apply, ListDocument document, LocalRows localRows, std::string shop,
                                      TimeOf timeOf);
  Rows shopRows(const nlohmann::ordered_json& list, const std::string& shop) const;

  StoreCloud cloud_;
};

// A short Thai message for a failed cloud call: the error's own text for a
// state error, else a generic one with the cloud's code. Never throws.
std::string listSyncErrorMessage(const std::exception_ptr& error);

}  // namespace tamberlo
