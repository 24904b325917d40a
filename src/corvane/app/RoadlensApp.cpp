#include "corvane/app/RoadlensApp.h"

#include "clipturn_api.h"
#include "common/CommonFunc.h"
#include "common/LogWriter.h"
#include "corvane/app/RoadlensDlg.h"
#include "corvane/engine/GMapFunctions.h"
#include "corvane/engine/PlaybackLibrary.h"
#include "corvane/foundation/CommandLine.h"
#include "corvane/foundation/HandOff.h"
#include "corvane/foundation/Language.h"
#include "corvane/foundation/Setting.h"
#include "corvane/foundation/UserMgr.h"
#include "corvane/settings/DlgRelation.h"
#include "kartu_api.h"
#include "platform/trace.h"
#include "trackout_api.h"
#include "uiskin/ImgBase.h"

#include <QFileInfo>
#include <clocale>

void PrepareApplicationEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
}

CRoadlensApp::CRoadlensApp(int &argc, char **argv) : QApplication(argc, argv)
{
    // The libraries parse and print numbers in the C form.
    std::setlocale(LC_NUMERIC, "C");
    setQuitOnLastWindowClosed(false);
}

CRoadlensApp::~CRoadlensApp()
{
    CSetting::DestroyInstance();
}

int CRoadlensApp::ParseStartPath(const QStringList &arguments, QString *path)
{
    if (arguments.size() < 2 || arguments.at(1).isEmpty())
        return 0;
    // A path that does not exist goes on as a file: opening it tells the
    // user so.
    const QFileInfo info(arguments.at(1));
    if (path)
        *path = info.absoluteFilePath();
    return info.isDir() ? 2 : 1;
}

bool CRoadlensApp::RestartProgram(const QString &executable)
{
    if (!QFileInfo(executable).isAbsolute())
        return false;
    return StartProcess(executable, {});
}

bool CRoadlensApp::HandOverToRunningInstance()
{
    if (CSetting::GetInstance()->IsMultiInstance())
        return false;
    QString path;
    const int type = ParseStartPath(arguments(), &path);
    const HandOffResult result = SendHandOff(type, type != 0 ? path : QString());
    if (result == HandOffResult::Refused)
        TraceDebug("CRoadlensApp: the running instance did not take the start over");
    return result == HandOffResult::Accepted;
}

void CRoadlensApp::StartHandOffServer()
{
    m_pHandOff = std::make_unique<CHandOffServer>();
    // With several instances allowed, the first one keeps the socket.
    m_pHandOff->Listen();
    connect(m_pHandOff.get(), &CHandOffServer::handOffReceived, this,
            [](int type, const QString &path) {
                if (CRoadlensDlg *main = CRoadlensDlg::GetMainDlg())
                    main->OnHandOff(type, path);
            });
    connect(m_pHandOff.get(), &CHandOffServer::activationRequested, this, [] {
        if (CRoadlensDlg *main = CRoadlensDlg::GetMainDlg())
            main->OnActivationRequest();
    });
}

int CRoadlensApp::InitInstance()
{
    TraceStartupStep("Qt ready");
    CLogWriter::Instance()->SetModuleName(GetAppName());
    StartupGdiPlus();

    if (HandOverToRunningInstance()) {
        CLogWriter::FreeInstance();
        return 0;
    }
    // A stop signal closes the main window without asking and ends every
    // event loop that runs, a message box's or a modal dialog's as well as
    // the main one; loops opened after it return at once. Before there is a
    // main window it ends the question of start-up that is open, and the
    // main window is never made.
    m_stopSignals.Install();
    connect(&m_stopSignals, &CStopSignals::stopRequested, this, [this] {
        if (CRoadlensDlg *main = CRoadlensDlg::GetMainDlg())
            main->EndDialog();
        exit(0);
    });
    StartHandOffServer();
    CUserMgr::GetInstance();

    Trackout_Initialize();
    InitPlaybackLibrary();
    MAP_Initialize();
    TraceStartupStep("libraries loaded");

    CSetting *settings = CSetting::GetInstance();
    EngineSettingsSeam seam;
    seam.setDDrawParam = &CLIPTURN_SetDDrawParam;
    seam.setVideoParam = &CLIPTURN_SetVideoParam;
    settings->SetEngineSeam(seam);
    CDlgRelation::InstallAsStartPrompt();
    settings->Init(arguments());
    setApplicationDisplayName(LangText(10005));
    InitMapLanguage();

    if (m_stopSignals.Received() == 0)
        RunMainDialog();

    Trackout_UnInitialize();
    UnInitPlaybackLibrary();
    MAP_UnInitialize();
    CLanguage::DestroyInstance();
    ShutdownGdiPlus();
    settings->SaveStatusItems();
    ExitInstance();
    CLogWriter::FreeInstance();
    return m_stopSignals.Received() != 0 ? 128 + m_stopSignals.Received() : 0;
}

void CRoadlensApp::RunMainDialog()
{
    installEventFilter(&m_keys);
    {
        CRoadlensDlg dialog;
        m_keys.SetTarget(&dialog);
        bool ended = false;
        connect(&dialog, &CRoadlensDlg::finished, this, [this, &ended] {
            ended = true;
            // From now on a second start finds nobody and starts in full:
            // this process no longer takes hand-offs.
            m_pHandOff.reset();
            exit(0);
        });
        dialog.OnInitDialog();
        // The window can end inside its making, in the loop of a start-up
        // message box (a stop signal); exec() would then wait for good, as
        // it clears the request to quit.
        if (!ended && m_stopSignals.Received() == 0)
            exec();
        m_keys.SetTarget(nullptr);
    }
    removeEventFilter(&m_keys);
}

void CRoadlensApp::ExitInstance()
{
    // A new process must not find this one's socket (closed already when
    // the main window ended).
    m_pHandOff.reset();
    if (CSetting::GetInstance()->NeedRestart())
        RestartProgram(applicationFilePath());
}
