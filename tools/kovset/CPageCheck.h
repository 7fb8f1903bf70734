// Follows the pages of a disc set as the channel shows them and reports each link the channel
// would act on that is broken: local pages and printed files that do not exist, media files of
// a type the channel does not know, titles and chapters the disc lacks, parameters the
// navigation protocol will not read, and placeholders that stay unfilled.
#pragma once

#include "CDvdContents.h"
#include "browser/CBrowserWindow.h"
#include "set/CSet.h"

#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CPageCheck {
public:
    struct Finding {
        std::string page; // the Unix path of the page, or what named a start page
        int line;         // 0 when the finding has no line
        std::string link;
        std::string message;
    };

    // The paths are DOS paths as the channel has them: the installation path stands for
    // "{i}", the CD path (a drive, as "d:") for "{cd}" and is the disc that is played.
    CPageCheck(const std::string& installPath, const std::string& cdPath);

    // A page the channel opens by itself; `origin` and `key` say where it was named.
    void AddStartPage(const std::string& origin, const std::string& key,
                      const std::string& dosPath);
    // Reads every page reached from the start pages, each once.
    std::vector<Finding> Run();

private:
    struct Page {
        std::string unixPath;
        std::string dosPath;
    };

    void CheckPage(const Page& page);
    void CheckLink(const Page& page, int line, const std::string& link);
    void CheckPlaceholders(const Page& page, int line, const std::string& link);
    void CheckPseudoAddress(const Page& page, int line, const std::string& link);
    void CheckOrdinaryAddress(const Page& page, int line, const std::string& link);
    void CheckPlayLink(const Page& page, int line, const std::string& link);
    // False when a number is not one: the place it would give is then not looked up, the
    // fault being reported once.
    bool CheckPlayParameters(const Page& page, int line, const std::string& link);
    void CheckDiscPlace(const Page& page, int line, const std::string& link, int title,
                        int chapter);
    void CheckMediaFile(const Page& page, int line, const std::string& link,
                        const std::string& file);
    void CheckPrintLink(const Page& page, int line, const std::string& link);
    // A page the channel navigates to through a path macro ("{i}..." or "{cd}...").
    void CheckMacroPage(const Page& page, int line, const std::string& link,
                        const std::string& parameter);
    // Queues an existing page for reading; a missing one is reported.
    void FollowPage(const Page& from, int line, const std::string& link,
                    const std::optional<std::string>& unixPath, const std::string& dosPath);
    void Report(const Page& page, int line, const std::string& link, const std::string& message);
    const CDvdContents* Disc(std::string& error);
    std::string DiscIdentifier();

    std::string m_installPath;
    std::string m_cdPath;
    // The pane, without a window: its parameter readers are the protocol as the channel has it.
    CBrowserWindow m_pane;
    CSet m_types; // only for its media file types
    std::deque<Page> m_queue;
    std::set<std::string> m_seen;
    std::vector<Finding> m_findings;
    std::optional<CDvdContents> m_disc;
    std::string m_discError;
    bool m_discRead = false;
};
