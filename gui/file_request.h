// A request for a file name, as every file chooser understands it: the
// desktop's chooser run as a child process or the editor's own browser.
#pragma once

#include <string>

#include "platform/file_request.h"

// Receives the end of a request: ok with an absolute path, or cancelled.
class CFileAnswer {
public:
    virtual void fileChosen(bool ok, const std::string& path) = 0;

protected:
    ~CFileAnswer() = default;
};
