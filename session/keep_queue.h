// The keeps on their way to the store. A keep is asked for on the event
// loop, with the game copied as plain data; the store's writer (a thread of
// its own, on the desktop) turns it into bytes and writes it, so no press
// waits for a disk. A keep asked for while the one before still waits
// takes its place: one write for both, from the earlier of their places in
// the story. The front end's own jobs (its settings) are written in turn.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keep/kept_state.h"
#include "session/kept_store.h"
#include "session/store.h"

namespace mordavel {

class KeepQueue {
 public:
  // A keep as the session asks for it.
  struct Keep {
    KeptState state;
    std::uint64_t at = 0;   // where the story sent goes in the story kept (0: it is all of it)
    bool setAside = false;  // the kept game becomes the backup first
  };
  // A write that failed on the writer's thread.
  struct Failure {
    enum class What { SetAside, Keep } what;
    std::string error;
  };

  explicit KeepQueue(Store& store) : store_(store) {}
  // Waits until everything asked for is written.
  ~KeepQueue() { waitForWrites(); }
  KeepQueue(const KeepQueue&) = delete;
  KeepQueue& operator=(const KeepQueue&) = delete;

  // Where the game is kept, once the session has opened it.
  void keepIn(KeptStore& kept) { kept_ = &kept; }

  // Hands a keep to the writer. held is the part of the story not known to
  // be kept, from heldAt: what the keep sends of it begins at next.at or
  // later (what the store has confirmed need not go again).
  void keep(Keep next, std::string_view held, std::uint64_t heldAt);
  // Runs a job where the store writes, after what was asked before; no
  // keep asked after it joins one asked before.
  void post(std::function<void()> job);
  // A keep still waiting is not written (a new game takes the place of
  // the game under way).
  void dropWaiting();
  // Waits until every write asked for is done.
  void waitForWrites() { store_.waitForWrites(); }
  // Whether writes are still on their way.
  bool writing() const { return inFlight_ > 0; }

  // A new story begins: what is kept of the old one no longer counts.
  void newStory();
  // How much of the story as it stands the store has confirmed kept.
  std::optional<std::uint64_t> keptUpTo();
  // Why the last keep written failed; none once a keep lands.
  std::optional<std::string> lastFailure();
  // The writes that failed since the last call, in order.
  std::vector<Failure> takeFailures();

 private:
  struct Waiting;
  void run(std::function<void()> job);
  void write(const std::shared_ptr<Waiting>& waiting);
  void failed(Failure::What what, const std::string& error);

  Store& store_;
  KeptStore* kept_ = nullptr;
  std::atomic<int> inFlight_{0};

  // Shared with the writer's thread.
  std::mutex mutex_;
  std::shared_ptr<Waiting> waiting_;  // the keep the next one may join
  std::optional<std::string> lastFailure_;
  std::vector<Failure> failures_;
  std::uint64_t generation_ = 0;  // of the story: one more for each new one
  std::uint64_t keptGeneration_ = 0, keptUpTo_ = 0;  // the story kept whole so far
};

}  // namespace mordavel
