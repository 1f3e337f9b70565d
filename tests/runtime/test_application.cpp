/*
 * Checks how the application maps the system's preferred languages to an engine language, and how
 * the director derives its class id by hashing its type name.
 */
#include <gtest/gtest.h>

#include "CCDirector.h"
#include "Foundation/NSLocale.h"
#include "RuntimeTestSupport.h"
#include "TypeInfo.h"

using namespace talvo2d;

namespace {

TEST(Application, CurrentLanguageFromTheFirstPreferredLanguage)
{
    const struct {
        const char* identifier;
        ccLanguageType language;
    } cases[] = {
        {"zh-Hans", kLanguageChinese}, {"en", kLanguageEnglish},   {"fr-FR", kLanguageFrench},
        {"pt-BR", kLanguagePortuguese}, {"ja", kLanguageJapanese}, {"ar", kLanguageArabic},
        {"sv", kLanguageEnglish},      {"hu", kLanguageHungarian},
    };
    // The preferred languages are shared by the whole process, so the list is saved here and put
    // back after the loop.
    NSArray saved = NSLocale::preferredLanguages();
    for (const auto& k : cases) {
        // "de" stands second in each list and must not affect the answer; "sv" shows that a
        // language without a match falls back to English.
        NSLocale::setPreferredLanguages(NSArray{NSValue(k.identifier), NSValue("de")});
        EXPECT_EQ(k.language, testApplication()->getCurrentLanguage()) << k.identifier;
    }
    NSLocale::setPreferredLanguages(saved);
    EXPECT_EQ(kTargetIphone, testApplication()->getTargetPlatform());
}

TEST(Application, DirectorClassIdentity)
{
    EXPECT_EQ(0u, getHashCodeByString(""));
    long id = CCDirector::sharedDirector()->getClassTypeInfo();
    // The hashed text is the mangled type name, in which 7 and 10 are the lengths of talvo2d and
    // CCDirector; renaming either changes the id.
    EXPECT_EQ((long)getHashCodeByString("N7talvo2d10CCDirectorE"), id);
    // The hash ignores case.
    EXPECT_EQ(getHashCodeByString("abc"), getHashCodeByString("ABC"));
}

}  // namespace
