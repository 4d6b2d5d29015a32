vl_sources(UI
  FeedbackStyle.cpp LayerEffect.cpp VisualEffectView.cpp ActivityIndicatorView.cpp Spinner.cpp
  AlertActionBase.cpp AlertControllerBase.cpp
  PDLAlertAction.cpp PDLAlertController.cpp
  QuellAlertAction.cpp QuellAlertController.cpp
  PDLShareAction.cpp PDLShareController.cpp
  ProgressView.cpp BarProgressView.cpp CircleProcessView.cpp RoundProgressView.cpp AnnularProgressView.cpp
  ProgressHUDBackgroundView.cpp ProgressHUDRoundedButton.cpp PDLProgressHUD.cpp
  ViewHelpers.cpp BlurLoader.cpp ButtonHelpers.cpp
  PDLButton.cpp DrawerView.cpp GradientView.cpp HomeTableView.cpp PDLSlider.cpp)
