// The main of a folder's test program, which holds the tests of every *_test.cpp of the folder.
// `--file=NAME_test.cpp` runs only the tests written in that file, so each file still runs and
// reports alone, in a process of its own, as when it was a program of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view kFileOption = "--file=";

bool written_in(const char* path, std::string_view file) {
    const std::string_view p(path);
    return p.size() > file.size() && p.ends_with(file) && p[p.size() - file.size() - 1] == '/';
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string_view file;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with(kFileOption))
            file = std::string_view(argv[i]).substr(kFileOption.size());
    if (file.empty()) return RUN_ALL_TESTS();

    // The file's own tests; a --gtest_filter given as well is replaced.
    std::string filter;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (!written_in(test.file(), file)) continue;
            if (!filter.empty()) filter += ':';
            filter += std::string(suite.name()) + '.' + test.name();
        }
    }
    if (filter.empty()) {
        std::fprintf(stderr, "%s holds no tests from %.*s\n", argv[0], int(file.size()),
                     file.data());
        return 1;
    }
    GTEST_FLAG_SET(filter, filter);
    return RUN_ALL_TESTS();
}
