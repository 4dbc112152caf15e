// The libraries loaded at run time: each loads whole here, a call loads its library on first use, and the
// variadic calls pass their arguments on as they are.
#include "libs/Libraries.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using vextil::libs::Library;

TEST(Libraries, EachLoadsWholeAndItsCallsReachIt) {
    for (const Library library :
         {Library::Sdl, Library::Openmpt, Library::Sndfile, Library::Mpg123, Library::Vorbisfile, Library::Opusfile,
          Library::Flac, Library::Samplerate, Library::Curl, Library::Asound}) {
        SCOPED_TRACE(static_cast<int>(library));
        EXPECT_TRUE(vextil::libs::Load(library));
    }
    // Answers only the library itself gives: a converter made, a version's bytes.
    int error = -1;
    SRC_STATE* converter = vextil::libs::src_new(SRC_SINC_FASTEST, 2, &error);
    EXPECT_NE(converter, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(vextil::libs::src_delete(converter), nullptr);
    EXPECT_GT(vextil::libs::openmpt_probe_file_header_get_recommended_size(), 0u);
}

TEST(Libraries, TheVariadicCallsPassTheirArgumentsOn) {
    CURL* curl = vextil::libs::curl_easy_init();
    ASSERT_NE(curl, nullptr);
    EXPECT_EQ(vextil::libs::curl_easy_setopt(curl, CURLOPT_URL, "http://127.0.0.1:9/"), CURLE_OK);
    // A protocol the game never allows is refused by the library itself, so the value arrived whole.
    EXPECT_NE(vextil::libs::curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "no-such-protocol"), CURLE_OK);
    long code = -1;
    EXPECT_EQ(vextil::libs::curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code), CURLE_OK);
    EXPECT_EQ(code, 0);
    vextil::libs::curl_easy_cleanup(curl);
}

}  // namespace
