// Test doubles for the desktop seams.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

#include <deque>
#include <utility>
#include <vector>

#include "desktop/desktop.h"

namespace testing_support {

class recording_ending final : public desktop::program_end {
public:
    void end_now() override { ++calls; }
    int calls = 0;
};

// Answers dialogs from a queue (an empty string is a cancel) and keeps every request.
class scripted_dialogs final : public desktop::file_dialogs {
public:
    QString open_file(const desktop::file_request& r) override { return answer(r, false); }
    QString save_file(const desktop::file_request& r) override { return answer(r, true); }
    bool confirm(const QString& title, const QString& question) override
    {
        questions.push_back({title, question});
        return replace_answer;
    }
    void tell(const QString& title, const QString& message) override { messages.push_back({title, message}); }

    std::deque<QString> answers;
    bool replace_answer = true;
    std::vector<std::pair<QString, QString>> questions;  // title and question of each confirm
    std::vector<std::pair<QString, QString>> messages;   // title and text of each message told
    std::vector<desktop::file_request> requests;
    std::vector<bool> was_save;

private:
    QString answer(const desktop::file_request& r, bool save)
    {
        requests.push_back(r);
        was_save.push_back(save);
        if (answers.empty()) {
            return {};
        }
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
};

class fixed_documents final : public desktop::documents_folder {
public:
    explicit fixed_documents(QString p) : folder(std::move(p)) {}
    QString path() override { return folder; }
    QString downloads() override { return downloads_folder; }
    QString folder;
    QString downloads_folder;
};

// A configuration folder of its own for the life of the object: the folders
// the dialogs remember start empty and never reach the user's.
struct config_folder {
    config_folder() : before(qgetenv("XDG_CONFIG_HOME")), had(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", folder.path().toLocal8Bit());
    }
    ~config_folder()
    {
        if (had) {
            qputenv("XDG_CONFIG_HOME", before);
        } else {
            qunsetenv("XDG_CONFIG_HOME");
        }
    }
    QTemporaryDir folder;
    QByteArray before;
    bool had;
};

// Installs the doubles for the life of the object.
struct desktop_doubles {
    desktop_doubles(const QString& documents_path = {}) : documents(documents_path)
    {
        desktop::set_ending(&ending);
        desktop::set_dialogs(&dialogs);
        desktop::set_documents(&documents);
    }
    ~desktop_doubles()
    {
        desktop::set_ending(nullptr);
        desktop::set_dialogs(nullptr);
        desktop::set_documents(nullptr);
    }
    config_folder config;
    recording_ending ending;
    scripted_dialogs dialogs;
    fixed_documents documents;
};

}  // namespace testing_support
