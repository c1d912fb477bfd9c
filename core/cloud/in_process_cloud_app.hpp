#pragma once

#include "core/cloud/cloud_app.hpp"

namespace tamberlo {

// A client built inside this process (the embedded cloud): starting it needs
// no connection, so initialising only marks it present.
class InProcessCloudApp : public CloudApp {
 public:
  bool exists() const override { return started_; }
  Future<void> initialize(const CloudOptions&) override {
    started_ = true;
    return Future<void>::done();
  }
  // The embedded database keeps everything on the device already.
  void configureDocuments(const CloudDocumentSettings&) override {}

 private:
  bool started_ = false;
};

}  // namespace tamberlo
