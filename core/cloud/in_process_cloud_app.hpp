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
  void configureDocuments(const CloudDocumentSettings& settings) override { settings_ = settings; }
  const CloudDocumentSettings& documentSettings() const { return settings_; }

 private:
  bool started_ = false;
  CloudDocumentSettings settings_;
};

}  // namespace tamberlo
