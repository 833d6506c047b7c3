#ifndef TUNEWRIGHT_APP_CUSTOM_PLAYLIST_WINDOW_H_
#define TUNEWRIGHT_APP_CUSTOM_PLAYLIST_WINDOW_H_

#include <functional>

#include <QIcon>
#include <QString>
#include <QWidget>

#include "playlist/custom_playlist_builder.h"
#include "playlist/playlist_services.h"
#include "widgets/opener_lock.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace tw {

struct AppContext;
class PreviewBar;
class PreviewSlot;

// What the builder needs of the main window: the mix stops when it opens, and "Apply" loads
// through the player's playlist services.
struct CustomPlaylistHooks {
  std::function<void()> stop;
  std::function<PlaylistServices()> playlist;
};

// "Create custom playlist": refuses an empty library with a warning (nullptr), else stops the
// mix, reloads the preferences and opens the builder over `opener`, which stays disabled until
// it closes. Returns the window (it deletes itself on close).
QWidget* CreateCustomPlaylist(AppContext& context, QWidget* opener, bool dark_background,
                              const CustomPlaylistHooks& hooks);

// The window of the custom playlist builder: the picklist (or the search list over it) with
// its order box, search field, "Add >>" and preview on the left, the custom list with
// "Remove last song" on the right. It only shows and forwards: the picklist, the chosen songs
// and their rules are the CustomPlaylistBuilder's.
class CustomPlaylistWindow : public QWidget {
 public:
  struct Services {
    PlaylistServices playlist;  // preferences as loaded for this builder
    PreviewSlot& preview;
    QString font_family;  // the interface font; empty: the toolkit's
    QIcon play_icon;
    QIcon stop_icon;
  };

  // Builds the window over `opener`, fills the picklist and shows it.
  static CustomPlaylistWindow* Open(Services services, QWidget* opener);

  const CustomPlaylistBuilder& Builder() const { return builder_; }
  // The list "Add >>" and the preview use: the search list while a search is shown.
  QTreeWidget* CurrentList() const;
  QTreeWidget* Picklist() const { return picklist_; }
  QTreeWidget* SearchList() const { return search_; }
  QTreeWidget* CustomList() const { return custom_; }
  QGroupBox* PicklistFrame() const { return picklist_frame_; }
  QGroupBox* CustomFrame() const { return custom_frame_; }
  QLineEdit* SearchField() const { return search_field_; }
  QComboBox* OrderBox() const { return order_; }
  QPushButton* AddButton() const { return add_; }
  QPushButton* RemoveButton() const { return remove_; }
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* CancelButton() const { return cancel_; }
  PreviewBar* Preview() const { return preview_bar_; }
  bool SearchActive() const { return search_active_; }

  // The handlers of the buttons, for the tests as for the clicks.
  void AddSelected();
  void RemoveLastSong();
  void Apply();
  void PlayPreview();
  void StopPreview();
  // Fills `list` (the picklist or the search list) with the candidates for the search text
  // and the order.
  void RefreshPicklist(QTreeWidget* list);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  CustomPlaylistWindow(Services services, QWidget* opener);
  QTreeWidget* MakeList(const QStringList& headers);
  void LayOut();
  void HideSearch();
  void ShowCount(int rows);
  void ShowCustomList();
  // After the chosen songs changed: the lists shown offer the songs that may follow now.
  void Refill();
  // The id of the selected song of the list in use; empty (with the message) when the list is
  // empty.
  QString SelectedIdOrRefuse();

  Services services_;
  OpenerLock opener_lock_;
  CustomPlaylistBuilder builder_;
  QPushButton* apply_;
  QPushButton* cancel_;
  QGroupBox* picklist_frame_;
  QTreeWidget* picklist_;
  QTreeWidget* search_;
  QComboBox* order_;
  QLineEdit* search_field_;
  QPushButton* add_;
  PreviewBar* preview_bar_;
  QGroupBox* custom_frame_;
  QTreeWidget* custom_;
  QPushButton* remove_;
  bool search_active_ = false;
};

}  // namespace tw

#endif  // TUNEWRIGHT_APP_CUSTOM_PLAYLIST_WINDOW_H_
