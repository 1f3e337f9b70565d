#ifndef SDK_FOUNDATION_PACKAGEPROBLEMS_H
#define SDK_FOUNDATION_PACKAGEPROBLEMS_H

#include <string>
#include <vector>

namespace sdk {
namespace package {

// What kept a package from playing as its author meant it to: a
// configuration that is not well-formed, a picture or a script it names
// that is not there or not its own to read, a script error during its
// start or its frames, a start or a frame stopped at its budget, a
// picture the engine refuses. The plug-in finds these deep among the
// engine's log lines; the host says them again in its summary, one line
// each, where a person looks.
struct Problem {
    std::string id;    // the package
    std::string text;  // which file, and what is wrong with it
};

void reportProblem(const std::string& id, const std::string& text);

// A mistake the package may do without: a file its script asks for that
// is missing (the call answers nil, which a script may check), an open
// the sandbox refuses. Alone it fails nothing; a package that has a
// problem as well has its mishaps among its problems, in the order they
// came, since the first is often the cause of those after it (a picture
// that is missing, then the script's error on the sprite it did not get).
// subject is what it is about (the file's name): a problem whose text
// names it says it already, and better (a sound it plays that is
// missing), and the mishap is not said beside it.
void reportMishap(const std::string& id, const std::string& text, const std::string& subject);

// In the order reported; the same text for the same package once. The
// mishaps of a package that has a problem are among them.
std::vector<Problem> problems();

// A problem as its author reads it, where the outcome is said (the
// home screen's last line, the preview's note): an engine refusal raised
// in a script's call is that line's error, and the words that say an
// engine check failed ("ASSERT FAILED ON LUA EXECUTE: ", which the log's
// line and a script's pcall keep) tell the author nothing.
std::string inAuthorWords(const std::string& text);

// True when a problem was reported for the package id.
bool hasProblem(const std::string& id);

// Hears the problems reported for one package while it lives, repeats
// included, in their order (the first few): what one step of the
// package's did (its start), which the list above cannot tell once the
// same text was reported at an earlier start.
class ProblemWatch {
public:
    explicit ProblemWatch(const std::string& id);
    ~ProblemWatch();
    ProblemWatch(const ProblemWatch&) = delete;
    ProblemWatch& operator=(const ProblemWatch&) = delete;
    std::vector<std::string> texts() const;

    static const size_t kMostHeard = 8;

private:
    friend void reportProblem(const std::string& id, const std::string& text);
    std::string m_id;
    std::vector<std::string> m_texts;
};

// The package whose start or frames run now: set when its start begins
// and cleared when its stop begins, so that what its close does (its
// exit handlers, its finalizers) is not its playing. "" while none plays.
void setPlayingPackage(const std::string& id);
std::string playingPackage();
// A problem of the package that plays now (a script error, a refused
// picture), found where the package's id is not known; nothing while
// none plays.
void reportPlayingProblem(const std::string& text);
void reportPlayingMishap(const std::string& text, const std::string& subject);

}  // namespace package
}  // namespace sdk

#endif
