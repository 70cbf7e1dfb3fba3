// Every benchmark, and every program it starts, keeps its settings in a
// profile of its own: XDG_CONFIG_HOME points into a scratch folder made before
// main and removed at exit, so a run never reads or writes the user's
// ~/.config/quendril (a WAV list left there by one benchmark would be loaded
// by the next). Linked into each benchmark by bench/CMakeLists.txt.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

class OwnProfile {
public:
    OwnProfile()
    {
        // A benchmark that starts itself again (the bare windows of the
        // start-up benchmark end with _Exit) uses its parent's folder.
        if (const char *parent = std::getenv("QUENDRIL_BENCH_PROFILE"); parent && *parent)
            return;
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quendril-bench-profile-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("benchmark profile folder");
            std::exit(1);
        }
        folder_ = pattern;
        const std::string config = folder_ + "/config";
        std::filesystem::create_directory(config);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("QUENDRIL_BENCH_PROFILE", folder_.c_str(), 1);
    }
    ~OwnProfile()
    {
        if (folder_.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    OwnProfile(const OwnProfile &) = delete;
    OwnProfile &operator=(const OwnProfile &) = delete;

private:
    std::string folder_;
};

const OwnProfile ownProfile;

} // namespace
