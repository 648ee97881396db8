// Webhook addresses in logs show the service, never the token, wherever the service puts it.

#include "web/MaskedUrl.h"

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Case
{
    const char* Url;
    const char* Shown;
    const char* Secret; // must not appear
};

const Case kCases[] = {
    {"https://hooks.example.com/services/T01/B02/s3cretT0ken", "https://hooks.example.com/********", "s3cretT0ken"},
    {"https://chat.example.org/api/webhooks/42/abcdefTOKEN?wait=true", "https://chat.example.org/********",
     "abcdefTOKEN"},
    {"http://127.0.0.1:8123/notify?token=abc123xyz", "http://127.0.0.1:8123/********", "abc123xyz"},
    {"https://user:pa55word@push.example.net/", "https://push.example.net/********", "pa55word"},
    {"https://push.example.net/", "https://push.example.net/", "push.example.net/x"},
    {"not a url with s3cret", "********", "s3cret"},
};

} // namespace

TEST(MaskedUrlTest, ShowsTheServiceAndHidesEverythingAfterIt)
{
    for (const Case& test : kCases) {
        const QString shown = MaskedUrl(QString::fromUtf8(test.Url));
        EXPECT_EQ(shown, QString::fromUtf8(test.Shown)) << test.Url;
        EXPECT_FALSE(shown.contains(QString::fromUtf8(test.Secret))) << test.Url;
    }
}
