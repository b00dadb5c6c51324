#pragma once

#include <QString>

// The help file is one HTML page per language with a section per topic; the viewer is the
// program's own help window.  It is a seam, so that tests see which page and topic a
// window opened.
class THelpViewer
{
public:
    virtual ~THelpViewer() = default;
    // The topic is the anchor of the topic's section ("QXUserManagement"); empty for the
    // page's top.
    virtual void open(const QString& helpFile, const QString& topic) = 0;
};

// The viewer in use: the help window, unless another was installed (nullptr restores it).
THelpViewer& helpViewer();
void installHelpViewer(THelpViewer* viewer);

// A window's "Hilfe aufrufen": its topic page ("QXUserManagement.htm"; empty for the whole
// page) in the help file of the selected language, or the error that names the missing file.
void showHelpTopic(const QString& topicPage);
