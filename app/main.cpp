#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Quirelle 4.4"));
  window.resize(900, 640);
  window.show();
  return application.exec();
}
