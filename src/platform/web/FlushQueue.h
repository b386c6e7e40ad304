// When the browser build copies its files to the page's persistent storage. Copies are asynchronous and run
// one at a time; a commit that comes while one runs may not be in it (the copy may have read the file
// before), so it asks for one more copy after the running one, however many commits came meanwhile. A copy
// that failed leaves the storage behind the files until the next one succeeds.
#pragma once

namespace engine {

class FlushQueue {
  public:
    // A commit happened. True when a copy should start now.
    bool Request();
    // The running copy ended. True when another should start now.
    bool Finished(bool ok);

    bool running() const { return running_; }
    // Files changed since the last copy that succeeded began (or one is asked for).
    bool behind() const { return behind_ || again_; }
    int started() const { return started_; }
    int failed() const { return failed_; }

  private:
    bool running_ = false;
    bool again_ = false;
    bool behind_ = false;
    int started_ = 0;
    int failed_ = 0;
};

}  // namespace engine
