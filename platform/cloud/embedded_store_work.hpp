#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>

#include "platform/async/background_work.hpp"
#include "platform/async/future.hpp"
#include "platform/async/scheduler.hpp"
#include "platform/cloud/embedded_document_database.hpp"

namespace tamberlo {

// Where the embedded store's SQLite work runs.
enum class EmbeddedStoreThread {
  // At once, on the loop: every answer comes in the turn that asked, so
  // tests on virtual time stay deterministic.
  Loop,
  // On one worker thread that holds the connection, in the order asked;
  // answers come back on the loop.
  Worker,
};

// The embedded store's database behind one ordered queue of work.
class EmbeddedStoreWork {
 public:
  // Throws std::runtime_error when the file cannot be opened.
  EmbeddedStoreWork(Scheduler& scheduler, const std::string& file, EmbeddedStoreThread thread);
  // Does the work still queued, then stops.
  ~EmbeddedStoreWork();
  EmbeddedStoreWork(const EmbeddedStoreWork&) = delete;
  EmbeddedStoreWork& operator=(const EmbeddedStoreWork&) = delete;

  // Runs `job` after the work asked before it; its value or throw answers
  // on the loop.
  template <class T>
  Future<T> later(std::function<T(EmbeddedDocumentDatabase&)> job);
  // Runs `job` after the work asked before it and waits for it: for
  // setting up and looking into a store, never for the program's own calls.
  template <class T>
  T now(std::function<T(EmbeddedDocumentDatabase&)> job);

 private:
  void enqueue(std::function<void()> work);
  void serve();

  Scheduler& scheduler_;
  EmbeddedDocumentDatabase database_;
  const EmbeddedStoreThread thread_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::thread worker_;
};

template <class T>
Future<T> EmbeddedStoreWork::later(std::function<T(EmbeddedDocumentDatabase&)> job) {
  if (thread_ == EmbeddedStoreThread::Loop) {
    try {
      return Future<T>::value(job(database_));
    } catch (...) {
      return Future<T>::error(std::current_exception());
    }
  }
  Promise<T> promise;
  backgroundWorkStarted(&scheduler_);
  // The promise moves into what is posted, so its last copy dies on the
  // loop; what the job holds (a commit's documents) is freed here.
  enqueue([this, promise, job = std::move(job)]() mutable {
    std::function<void()> deliver;
    {
      auto work = std::move(job);
      try {
        auto result = std::make_shared<T>(work(database_));
        deliver = [promise = std::move(promise), result] { promise.setValue(std::move(*result)); };
      } catch (...) {
        deliver = [promise = std::move(promise), error = std::current_exception()] { promise.setException(error); };
      }
    }
    scheduler_.post(std::move(deliver));
    backgroundWorkFinished(&scheduler_);
  });
  return promise.future();
}

template <class T>
T EmbeddedStoreWork::now(std::function<T(EmbeddedDocumentDatabase&)> job) {
  if (thread_ == EmbeddedStoreThread::Loop) return job(database_);
  std::packaged_task<T()> task([this, &job] { return job(database_); });
  std::future<T> answer = task.get_future();
  enqueue([&task] { task(); });
  return answer.get();
}

}  // namespace tamberlo
