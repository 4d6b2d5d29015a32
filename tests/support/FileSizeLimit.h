// Makes every write of this process past `bytes` fail with EFBIG, the way a
// full disk fails it, for the lifetime of the object: the soft file-size
// limit is lowered and SIGXFSZ ignored (else the kernel would end the
// process). Both are restored afterwards.
#pragma once

#include <csignal>

#include <sys/resource.h>

namespace testing_support {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        ok_ = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool ok() const { return ok_; }

private:
    rlimit previous_ {};
    void (*previousHandler_)(int) = SIG_DFL;
    bool ok_ = false;
};

} // namespace testing_support
