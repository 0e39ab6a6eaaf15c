#include "session/keep_queue.h"

#include <algorithm>
#include <utility>

namespace mordavel {

// A keep waiting for the writer, with the story it sends.
struct KeepQueue::Waiting {
  Keep keep;
  std::string story;
  std::uint64_t generation = 0;  // of the story
};

void KeepQueue::keep(Keep next, std::string_view held, std::uint64_t heldAt) {
  std::shared_ptr<Waiting> waiting;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (waiting_) {
      // The writer has not come to the last keep yet: one write for both,
      // from the earlier of the two places (what was dropped is kept).
      next.at = std::min(waiting_->keep.at, next.at);
      next.setAside = next.setAside || waiting_->keep.setAside;
    }
    next.at = std::max(heldAt, next.at);
    std::string story(held.substr(static_cast<std::size_t>(next.at - heldAt)));
    Waiting now{std::move(next), std::move(story), generation_};
    if (waiting_) {
      *waiting_ = std::move(now);
      return;
    }
    waiting = waiting_ = std::make_shared<Waiting>(std::move(now));
  }
  // A store without a thread of its own writes at once.
  run([this, waiting] { write(waiting); });
}

void KeepQueue::write(const std::shared_ptr<Waiting>& waiting) {
  Waiting w;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    w = std::move(*waiting);
    if (waiting_ == waiting) waiting_.reset();
  }
  std::string error;
  if (w.keep.setAside && !kept_->setAside(error)) return failed(Failure::What::SetAside, error);
  if (!kept_->keep(encodeKept(w.keep.state), w.keep.at, w.story, error))
    return failed(Failure::What::Keep, error);
  std::lock_guard<std::mutex> lock(mutex_);
  keptGeneration_ = w.generation;
  keptUpTo_ = w.keep.at + w.story.size();
  lastFailure_.reset();
}

void KeepQueue::failed(Failure::What what, const std::string& error) {
  std::lock_guard<std::mutex> lock(mutex_);
  lastFailure_ = error;
  failures_.push_back({what, error});
}

void KeepQueue::post(std::function<void()> job) {
  dropWaiting();  // whatever comes after this job is kept after it
  run(std::move(job));
}

void KeepQueue::dropWaiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  waiting_.reset();
}

void KeepQueue::run(std::function<void()> job) {
  ++inFlight_;
  store_.later([this, job = std::move(job)] {
    job();
    --inFlight_;
  });
}

void KeepQueue::newStory() {
  std::lock_guard<std::mutex> lock(mutex_);
  ++generation_;
}

std::optional<std::uint64_t> KeepQueue::keptUpTo() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (keptGeneration_ != generation_) return std::nullopt;
  return keptUpTo_;
}

std::optional<std::string> KeepQueue::lastFailure() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lastFailure_;
}

std::vector<KeepQueue::Failure> KeepQueue::takeFailures() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(failures_, {});
}

}  // namespace mordavel
