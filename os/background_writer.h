// One thread that writes the game's files, so that no press waits for a
// disk: jobs run one at a time in the order they were posted. The thread
// starts with the first job.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace mordavel {

class BackgroundWriter {
 public:
  BackgroundWriter();
  // Runs every job still waiting, then stops.
  ~BackgroundWriter();
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;

  void post(std::function<void()> job);
  // Waits until every job posted so far has run.
  void drain();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> jobs_;
  bool busy_ = false, stopping_ = false;
  std::thread thread_;  // started by the first job
};

}  // namespace mordavel
