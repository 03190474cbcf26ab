#pragma once
// One running copy per run directory. The first start holds a lock file in the run directory
// and listens on a local socket named after it; a later start asks that copy to come to the
// front and ends, so two copies never write the same data and settings files.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace tw {

/// @brief The run directory's lock, and the hand-over from a later start to the running copy.
class SingleInstance : public QObject {
    Q_OBJECT
  public:
    enum class Start {
        First,         // this copy holds the lock and listens for later starts
        HandedOver,    // the running copy was asked to come to the front and said so
        NotAnswering,  // another copy holds the lock but did not answer
        Unguarded,     // the lock file cannot be made (no rights, disk full): run without it
    };
    /// How long a later start waits for the running copy's answer; that copy may still be
    /// running its own start-up sequence.
    static constexpr std::chrono::milliseconds kAnswerWithin{5000};
    /// The hand-over's fixed texts: the running copy takes this request and nothing else.
    static const QByteArray kRequest;
    static const QByteArray kAnswer;

    explicit SingleInstance(const QString& run_directory, QObject* parent = nullptr);
    ~SingleInstance() override;

    /// Takes the lock, or hands over to the copy that holds it.
    Start start(std::chrono::milliseconds answer_within = kAnswerWithin);

    /// The lock file and the local socket's name for this run directory.
    QString lock_file_path() const { return lock_path_; }
    QString server_name() const { return server_name_; }

    /// For standard error: why the running copy was not reached, or why this copy runs
    /// without the lock or cannot be reached by later starts. Empty when nothing went wrong.
    QString problem() const { return problem_; }
    /// The message box of a start refused because the running copy does not answer.
    QString refusal_text() const;

  signals:
    /// A later start on the same run directory asked this copy to come to the front.
    void front_requested();

  private:
    Start take_lock();
    bool hand_over(std::chrono::milliseconds answer_within);
    void accept_connections();
    void read_request(QLocalSocket* socket);

    QString dir_;
    QString lock_path_;
    QString server_name_;
    QString problem_;
    std::unique_ptr<QLockFile> lock_;
    QLocalServer* server_ = nullptr;
};

}  // namespace tw
