// The speech connection against a service the test drives: what it is sent after a stall, its
// refusals, reports in odd orders, a text's dots, the kept-message limit and a flood of reports.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "corelib/screen-reader/ssip_client.h"
#include "tests/unit/fake_speech_service.h"
#include "tests/unit/support.h"

namespace {

using support::fake_speech_service;
using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

struct connected {
    support::scratch dir{"ssip"};
    fake_speech_service service{dir.path("speechd.sock")};
    ssip_client client;
    connected() {
        // The greeting answered: the connection is in step before a test starts.
        EXPECT_TRUE(client.ready());
        EXPECT_TRUE(service.wait_for([&] { return service.requests().size() >= 3; }));
        client.wait_quiet(1);
        service.clear();
    }
    // The client's idle calls, until the service has been sent `n` messages.
    bool tend_until_messages(std::size_t n) {
        return service.wait_for([&] {
            client.tend();
            return service.messages().size() >= n;
        });
    }
};

TEST(SsipClient, GreetsTheServiceThenSpeaksAndHearsTheEnd) {
    support::scratch dir("ssip");
    fake_speech_service service(dir.path("speechd.sock"));
    ssip_client client;
    ASSERT_TRUE(client.speak("Single game play"));
    ASSERT_TRUE(client.wait_quiet(2));
    const std::vector<std::string> requests = service.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].rfind("SET self CLIENT_NAME \"", 0), 0u) << requests[0];
    EXPECT_EQ(requests[1], "SET self NOTIFICATION all on");
    EXPECT_EQ(requests[2], "SET self PRIORITY message");
    EXPECT_EQ(requests[3], "SPEAK Single game play");
}

// Another program's speech and the screen reader's go on when the game interrupts its own.
TEST(SsipClient, AnInterruptionCancelsOurOwnSpeechOnly) {
    connected c;
    ASSERT_TRUE(c.client.cancel_self());
    EXPECT_EQ(c.service.requests(), std::vector<std::string>{"CANCEL self"});
}

TEST(SsipClient, AfterAStallTheServiceIsSentOnlyTheLatestInterruption) {
    connected c;
    c.service.stall();
    const auto start = clock_type::now();
    for (int i = 1; i <= 10; ++i) {
        ASSERT_TRUE(c.client.cancel_self());
        ASSERT_TRUE(c.client.speak("stopped " + std::to_string(i)));
    }
    // Only the first request waited for its answer.
    EXPECT_LT(seconds_since(start), 2 * ssip_client::reply_bound + 0.2);
    EXPECT_TRUE(c.client.speaking()) << "what was kept is still to be said";
    c.service.resume();
    ASSERT_TRUE(c.tend_until_messages(1));
    EXPECT_TRUE(c.client.wait_quiet(2));
    // The first cancel had been written before the service stalled; of the rest, only the last
    // interruption was still wanted.
    const std::vector<std::string> expected = {"CANCEL self", "CANCEL self", "SPEAK stopped 10"};
    EXPECT_EQ(c.service.requests(), expected);
}

TEST(SsipClient, TextsSaidDuringAStallAreSentInOrderUpToTheKeptLimit) {
    connected c;
    c.service.stall();
    const int texts = 100;
    for (int i = 1; i <= texts; ++i)
        ASSERT_TRUE(c.client.speak("line " + std::to_string(i)));
    c.service.resume();
    const std::size_t kept = ssip_client::kept_limit;
    ASSERT_TRUE(c.tend_until_messages(1 + kept));
    std::vector<std::string> expected = {"line 1"};
    for (int i = texts - static_cast<int>(kept) + 1; i <= texts; ++i)
        expected.push_back("line " + std::to_string(i));
    EXPECT_EQ(c.service.messages(), expected);
    EXPECT_TRUE(c.client.wait_quiet(2));
}

TEST(SsipClient, ARefusedSpeakGivesUpTheConnectionAndTheNextTextOpensANewOne) {
    connected c;
    c.service.set_speak_code(500);
    EXPECT_FALSE(c.client.speak("refused"));
    EXPECT_FALSE(c.client.is_open());
    EXPECT_FALSE(c.client.speaking());
    c.service.set_speak_code(230);
    ASSERT_TRUE(c.client.speak("taken"));
    EXPECT_EQ(c.service.connections(), 2);
    EXPECT_EQ(c.service.messages(), std::vector<std::string>{"taken"});
}

// A quick voice is done with a message before the service has told us its number.
TEST(SsipClient, AMessageReportedEndedBeforeItsNumberIsNotWaitedFor) {
    connected c;
    c.service.set_reports(fake_speech_service::reports::ended_first);
    ASSERT_TRUE(c.client.speak("Aim."));
    const auto start = clock_type::now();
    EXPECT_TRUE(c.client.wait_quiet(2));
    EXPECT_LT(seconds_since(start), 1.0);
}

TEST(SsipClient, ADotThatStartsALineIsDoubledAndTheTextArrivesWhole) {
    struct dot_case {
        const char* name;
        std::string text;
        std::string data;
    };
    const dot_case cases[] = {
        {"a dot that starts the text", ".5 seconds", "..5 seconds\r\n.\r\n"},
        {"a dot alone", ".", "..\r\n.\r\n"},
        {"a dot after a line break", "one\r\n.two", "one\r\n..two\r\n.\r\n"},
        {"a dot inside a line stays single", "a.b.", "a.b.\r\n.\r\n"},
        {"a dot after a bare LF is no line start", "a\n.b", "a\n.b\r\n.\r\n"},
    };
    for (const dot_case& k : cases) {
        connected c;
        ASSERT_TRUE(c.client.speak(k.text)) << k.name;
        ASSERT_TRUE(c.service.wait_for([&] { return c.service.messages().size() == 1; })) << k.name;
        EXPECT_EQ(c.service.raw_data() + ".\r\n", k.data) << k.name;
        EXPECT_EQ(c.service.messages().front(), k.text) << k.name;
    }
}

// A service that answers but never reports an end costs one wait of the bound, not one per text:
// a short one on a connection it has never reported anything on, the text's own once it has.
TEST(SsipClient, AServiceThatNeverReportsAnEndIsWaitedForOnce) {
    connected c;
    c.service.set_reports(fake_speech_service::reports::none);
    ASSERT_TRUE(c.client.speak("porch"));
    EXPECT_TRUE(c.client.speaking());
    auto start = clock_type::now();
    EXPECT_TRUE(c.client.wait_quiet(30));
    EXPECT_GE(seconds_since(start), ssip_client::first_report_bound - 0.3);
    EXPECT_LT(seconds_since(start), ssip_client::first_report_bound + 2);
    ASSERT_TRUE(c.client.speak("Ring toss. Throw the ring onto the bottle."));
    EXPECT_FALSE(c.client.speaking()) << "the second text is not waited for";

    // Once the service reports an end again, its reports count again.
    c.service.set_reports(fake_speech_service::reports::ended);
    ASSERT_TRUE(c.client.speak("ended"));
    ASSERT_TRUE(c.client.wait_quiet(2));
    c.service.set_reports(fake_speech_service::reports::held);
    ASSERT_TRUE(c.client.speak("held"));
    EXPECT_FALSE(c.client.wait_quiet(0.2)) << "a message begun and not ended is being said";
    c.service.end_all();
    EXPECT_TRUE(c.client.wait_quiet(2));

    // A service that has reported before and then stops: the text's own bound, once.
    c.service.set_reports(fake_speech_service::reports::none);
    const std::string text = "a";
    ASSERT_TRUE(c.client.speak(text));
    start = clock_type::now();
    EXPECT_TRUE(c.client.wait_quiet(30));
    const double bound = ssip_client::said_base + ssip_client::said_per_char * text.size();
    EXPECT_GE(seconds_since(start), bound - 0.3);
    EXPECT_LT(seconds_since(start), bound + 2);
    ASSERT_TRUE(c.client.speak("next"));
    EXPECT_FALSE(c.client.speaking()) << "the next text is not waited for";
}

// A service that sends reports without end: every call still returns within its bound, and the
// client reads no more than its budget a second.
TEST(SsipClient, AFloodOfReportsIsReadAtABoundedRate) {
    connected c;
    c.service.set_flood(true);
    const auto start = clock_type::now();
    double longest = 0;
    while (seconds_since(start) < 2) {
        const auto call = clock_type::now();
        c.client.speak("cue");
        c.client.speaking();
        c.client.tend();
        longest = std::max(longest, seconds_since(call));
    }
    c.service.set_flood(false);
    EXPECT_LT(longest, 1.0) << "a call waited out the flood";
    // What the service got into the socket: what the client read (two seconds' budget and one
    // call's) plus the two socket buffers, far below what a reader without a bound takes.
    std::cout << "flood: " << c.service.flood_bytes() << " bytes sent in 2 s, longest call "
              << longest << " s\n";
    EXPECT_LT(c.service.flood_bytes(), 3 * ssip_client::read_per_second + 2 * 1024 * 1024);
}

} // namespace
