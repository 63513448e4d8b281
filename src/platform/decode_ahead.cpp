/*
 * Decodes images, sounds and models on worker threads before they are asked for, with the caller
 * doing the work itself when no equal job exists. The first worker runs the plan, which fills
 * private lists; these are then published under the mutex for the workers to run. A request
 * describes its work as a job, waits for the plan, finds an equal job by content and moves the
 * result out. One condition variable signals the finished plan, finished jobs and stopping.
 * Stopping joins the workers before it frees the jobs and the bytes they point into.
 */
#include "platform/decode_ahead.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <thread>

namespace platform {

namespace {

// Workers besides the main thread, which also takes jobs when it waits.
constexpr unsigned WORKERS_MAX = 8;
// An absolute nice value, where higher means less CPU time. Linux applies it to the single thread
// whose id is given, so the main thread keeps its own.
constexpr int WORKER_NICENESS = 10;

struct Job {
  enum class Kind { Texture, Sound, Model };
  Job(Kind k, const uint8_t* b, size_t s) : kind(k), bytes(b), size(s) {}

  Kind kind;
  const uint8_t* bytes;
  size_t size;
  uint32_t colorKey = 0;  // textures
  PcmFormat format{};     // sounds
  uint32_t outRate = 0;
  // Changes only under the mutex once the job is published. While it is Running, the result fields
  // belong to the thread that runs it; a job run by its taker goes from Running straight to Taken.
  enum class State { Pending, Running, Done, Taken } state = State::Pending;
  bool ok = false;
  Image image;
  std::vector<int16_t> samples;
  XModel model;

  void run() {
    // An exception leaving a worker thread would end the program, so running out of memory becomes
    // an ordinary failed result.
    try {
      switch (kind) {
        case Kind::Texture: ok = decodeTexture(bytes, size, colorKey, image); break;
        case Kind::Sound: ok = convertToStereo16(format, bytes, size, outRate, samples); break;
        case Kind::Model: ok = loadXModel(bytes, size, model); break;
      }
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  // Fields a kind does not use keep their defaults on both sides and compare equal. The bytes come
  // last, and the same pointer skips comparing them.
  bool sameWork(const Job& o) const {
    return kind == o.kind && size == o.size && colorKey == o.colorKey &&
           format.channels == o.format.channels && format.sampleRate == o.format.sampleRate &&
           format.bitsPerSample == o.format.bitsPerSample && outRate == o.outRate &&
           (size == 0 || bytes == o.bytes || std::memcmp(bytes, o.bytes, size) == 0);
  }
};

class Ahead final : public AheadPlan {
 public:
  ~Ahead() override { stop(); }
  const std::vector<uint8_t>& keep(std::vector<uint8_t>&& bytes) override {
    // Each vector has its own allocation, so the references and job pointers into it survive the
    // growth of kept_.
    kept_.push_back(std::make_shared<std::vector<uint8_t>>(std::move(bytes)));
    return *kept_.back();
  }
  const std::vector<uint8_t>& keepFile(const char* name, std::vector<uint8_t>&& bytes) override {
    const std::vector<uint8_t>& kept = keep(std::move(bytes));
    // Shares ownership with kept_: the taker may hold the bytes past stop, and jobs pointing into
    // them stay valid if the taker lets go early.
    plannedFiles_.push_back(KeptFile{name, kept_.back()});
    return kept;
  }
  void addTexture(const uint8_t* bytes, size_t size, uint32_t colorKey) override {
    auto job = std::make_unique<Job>(Job::Kind::Texture, bytes, size);
    job->colorKey = colorKey;
    planned_.push_back(std::move(job));
  }
  void addSound(const PcmFormat& format, const uint8_t* samples, size_t byteCount,
                uint32_t outRate) override {
    auto job = std::make_unique<Job>(Job::Kind::Sound, samples, byteCount);
    job->format = format;
    job->outRate = outRate;
    planned_.push_back(std::move(job));
  }
  void addModel(const uint8_t* bytes, size_t size) override {
    planned_.push_back(std::make_unique<Job>(Job::Kind::Model, bytes, size));
  }

  void start(std::function<void(AheadPlan&)> plan) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!workers_.empty()) return;
    planDone_ = false;
    stopping_ = false;
    // The core count may be reported as 0, which still gives one worker. With 4 cores there are 3
    // workers, with 16 the limit of 8.
    const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
    const unsigned count = std::min(WORKERS_MAX, cores - 1);
    try {
      workers_.emplace_back([this, plan = std::move(plan)] {
        planAll(plan);
        work();
      });
      for (unsigned i = 1; i < count; ++i) workers_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      // Fewer threads, or none: what is not done ahead is done when asked.
      if (workers_.empty()) planDone_ = true;
    }
  }

  void stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    // Joined without the mutex, which the workers need in order to finish. A running plan or job
    // is completed first; pending jobs are dropped.
    for (std::thread& t : workers_) t.join();
    std::lock_guard<std::mutex> lock(mutex_);
    workers_.clear();
    jobs_.clear();
    files_.clear();
    kept_.clear();
    planDone_ = false;
  }

  std::shared_ptr<const std::vector<uint8_t>> takeFile(const char* name) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (workers_.empty()) return nullptr;
    changed_.wait(lock, [this] { return planDone_; });
    for (auto f = files_.begin(); f != files_.end(); ++f)
      if (f->name == name) {
        std::shared_ptr<const std::vector<uint8_t>> bytes = std::move(f->bytes);
        files_.erase(f);
        return bytes;
      }
    return nullptr;
  }

  // The job doing this work, done; null when there is none.
  Job* take(const Job& want) {
    std::unique_lock<std::mutex> lock(mutex_);
    // Without workers no plan would ever finish, so waiting below would hang.
    if (workers_.empty()) return nullptr;
    changed_.wait(lock, [this] { return planDone_; });
    for (const std::unique_ptr<Job>& j : jobs_) {
      if (j->state == Job::State::Taken || !j->sameWork(want)) continue;
      if (j->state == Job::State::Pending) {
        // Claimed before unlocking, so no worker picks the same job while the caller runs it.
        j->state = Job::State::Running;
        lock.unlock();
        j->run();
        lock.lock();
      } else {
        changed_.wait(lock, [&j] { return j->state == Job::State::Done; });
      }
      // A taken job is skipped by later searches, so work planned twice can be taken twice. The
      // pointer returned is good until stop clears jobs_.
      j->state = Job::State::Taken;
      return j.get();
    }
    return nullptr;
  }

 private:
  void planAll(const std::function<void(AheadPlan&)>& plan) {
    try {
      plan(*this);
    } catch (const std::bad_alloc&) {
      // A plan that ran out of memory is dropped whole, but still published as done below so that
      // waiting callers wake up.
      planned_.clear();
      plannedFiles_.clear();
    }
    std::stable_sort(planned_.begin(), planned_.end(),
                     [](const std::unique_ptr<Job>& a, const std::unique_ptr<Job>& b) { return a->size > b->size; });
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // From here until stop, jobs_ neither grows nor shrinks, which keeps job pointers and loops
      // valid while the mutex is released.
      jobs_ = std::move(planned_);
      files_ = std::move(plannedFiles_);
      planDone_ = true;
    }
    changed_.notify_all();
  }

  void work() {
    // Below the main thread, which meanwhile brings up the window and the
    // devices: the work ahead must not slow what it is ahead of.
    setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), WORKER_NICENESS);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return planDone_ || stopping_; });
      if (stopping_) return;
      auto next = std::find_if(jobs_.begin(), jobs_.end(),
                               [](const std::unique_ptr<Job>& j) { return j->state == Job::State::Pending; });
      // No jobs are added after the plan, so a worker that finds none pending has finished for
      // good.
      if (next == jobs_.end()) return;
      Job* job = next->get();
      job->state = Job::State::Running;
      lock.unlock();
      job->run();
      lock.lock();
      job->state = Job::State::Done;
      changed_.notify_all();
    }
  }

  // Guards the published lists, job states and flags. The planned lists and kept_ are filled
  // without it, by the plan's thread alone.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::thread> workers_;
  bool planDone_ = false, stopping_ = false;
  std::vector<std::unique_ptr<Job>> planned_;  // the plan's, until it is done
  std::vector<std::unique_ptr<Job>> jobs_;
  struct KeptFile {
    std::string name;
    std::shared_ptr<const std::vector<uint8_t>> bytes;
  };
  std::vector<KeptFile> plannedFiles_;  // the plan's, until it is done
  std::vector<KeptFile> files_;         // not yet taken
  std::vector<std::shared_ptr<std::vector<uint8_t>>> kept_;
};

Ahead& ahead() {
  static Ahead a;
  return a;
}

}  // namespace

void startDecodingAhead(std::function<void(AheadPlan&)> plan) { ahead().start(std::move(plan)); }

void stopDecodingAhead() { ahead().stop(); }

std::shared_ptr<const std::vector<uint8_t>> takeFileReadAhead(const char* name) {
  return name ? ahead().takeFile(name) : nullptr;
}

bool decodeTextureAhead(const uint8_t* data, size_t size, uint32_t colorKey, Image& out) {
  Job want(Job::Kind::Texture, data, size);
  want.colorKey = colorKey;
  if (data)
    if (Job* done = ahead().take(want)) {
      // Moved without the mutex, since no other thread touches a taken job. A failed job returns
      // its false without a second try.
      out = std::move(done->image);
      return done->ok;
    }
  return decodeTexture(data, size, colorKey, out);
}

bool convertToStereo16Ahead(const PcmFormat& format, const uint8_t* samples, size_t byteCount,
                            uint32_t outRate, std::vector<int16_t>& out) {
  Job want(Job::Kind::Sound, samples, byteCount);
  want.format = format;
  want.outRate = outRate;
  if (samples)
    if (Job* done = ahead().take(want)) {
      out = std::move(done->samples);
      return done->ok;
    }
  return convertToStereo16(format, samples, byteCount, outRate, out);
}

bool loadXModelAhead(const uint8_t* data, size_t size, XModel& out) {
  Job want(Job::Kind::Model, data, size);
  if (data)
    if (Job* done = ahead().take(want)) {
      out = std::move(done->model);
      return done->ok;
    }
  return loadXModel(data, size, out);
}

}  // namespace platform
