"""Which frames each sprite sheet holds, and which pictures ship as single files.

A sheet entry is a frame name, or a pair (frame name, art name) when a sheet
stores a picture under another name (every world sheet has its own
"bui_cay.png", for instance). Frames are duplicated into every sheet whose
screen needs them: a screen finds only the frames of the sheets it loaded.
"""

import shop
import tutorials
import worlds

SHADOW = ["shadow_tile.png"]
SPINNER = ["loading_item_%d.png" % i for i in range(1, 5)]
EXIT = ["popup_reuse_exit_btn.png"]

LEVEL_FRAMES = (["level/map_bg.png", "level/world_lock.png", "level/diamon.png", "level/diamon_highlight.png",
                 "level/unstar.png", "level/star.png", "level/avata_border.png", "level/invite_friend_notice.png",
                 "level/float_cloud.png", "level/icon_life.png", "level/icon_coin.png", "level/icon_gem.png",
                 "level/icon_kem.png", "level/level_back_icon.png", "level/friend_add_icon.png", "level/store_icon.png"]
                + ["level/level_icon_%d.png" % w for w in range(1, 6)])

HUD_ICONS = ["icon_life.png", "icon_life_tim.png", "icon_coin.png", "icon_Gem.png", "icon_kem.png", "icon_cup.png",
             "icon_time.png", "icon_magnet.png", "icon_x2.png", "icon_double_dung.png", "icon_namcham_dung.png",
             "icon_pause.png", "icon_fb.png", "icon_fb_disabled.png"]

CONTROLS = ["btn_move.png", "right_picked.png", "btn_jump.png", "jump_picked.png", "btn_attack.png",
            "attack_picked.png"]

LEVEL_OBJECTS = ["player.png", "TRANSPARENT.png", "BLANK.png", "bang_go_2.png", "da_anhien.png", "tiledauhoi_1.png",
                 "tiledauhoi_2.png", "sprite_bolan.png", "sprite_bolan_attack.png", "sprite_rua.png", "sprite_nhim.png",
                 "sprite_buom.png", "sprite_khi_do.png", "sprite_hoa.png", "sprite_ca.png", "long_xay_da_frame.png",
                 "boss_healthbar.png", "boss_healthbar_border.png", "mang_nhen_A_1x3.png", "ruong_1x1.png", "chong.png",
                 "Kem.png", "long_nhim.png", "banana.png", "Gem.png", "Life.png", "Blood.png", "star1.png", "star2.png",
                 "btn_close_story.png"] + ["Coin_%d.png" % i for i in range(1, 8)]


def worldSheet(w):
    frames = worlds.worldTileNames(w)
    frames = [f for f in frames if f != "w%d_bush.png" % w]
    frames += [("bui_cay.png", "w%d_bush.png" % w), "TRANSPARENT.png", "da_anhien.png", "far_bg_%d.png" % w]
    return frames


SHEETS = {
    "loading.plist": ["loading_%d.png" % i for i in range(1, 9)] + ["loading_%d0.png" % i for i in range(1, 9)],
    "Mainmenu.plist": ["mainmenuBG.png", "logo.png", "btn_play.png", "btn_play_selected.png", "btn_setting.png",
                       "btn_setting_selected.png", "btn_moregame.png", "btn_moregame_selected.png", "icon_fb.png",
                       "icon_fb_disabled.png", "facebook_icon_notice.png"],
    "option_dialog.plist": ["frame.png", "icon_quit.png", "icon_soundbg_on.png", "icon_soundbg_off.png",
                            "icon_soundvfx_on.png", "icon_soundvfx_off.png", "icon_logout.png",
                            "icon_logout_selected.png"],
    "popup_reuse.plist": EXIT + SHADOW + ["popup_background_02.png", "popup_background_05.png",
                                          "facebook_notice_icon.png", "nomorelife_board.png", "nomorelife_btn_shop.png",
                                          "nomorelife_btn_ask_friends.png", "alive_board.png", "alive_btn_collect.png",
                                          "alive_btn_collect_nen.png", "alive_icon_life.png", "alive_icon_kem.png"],
    "popup_connectface.plist": ["popup_background_05.png", "facebook_notice_icon.png", "icon_fb2.png",
                                "icon_fb2_bg.png", "face_text_success.png", "face_text_connection.png",
                                "face_text_logout.png", "face_popup_loading_1.png", "face_popup_loading_2.png",
                                "btn_ok.png", "btn_ok_bg.png"] + EXIT + SHADOW,
    "icon.plist": HUD_ICONS,
    "level1.plist": LEVEL_FRAMES + ["level/world_icon_1.png", "level/world_icon_2.png"],
    "level2.plist": ["level/world_icon_3.png", "level/world_icon_4.png", "level/world_icon_5.png"],
    "popup_score_booster.plist": ["score_icon_namcham_small.png", "score_icon_double_small.png", "boosters_nomal.png",
                                  "boosters_check.png", "boosters_thieu.png", "star_bg.png", "star.png", "mc_fun.png",
                                  "play_button_btn_ben.png", "play_button_btn.png"]
                                 + ["world%d.png" % w for w in range(1, 6)] + EXIT,
    "table_highscore.plist": ["popup_background_07.png", "popup_connector.png", "highscore_container_bg.png",
                              "highscore_title.png", "highscore_item_bg.png", "highscore_face_nen.png",
                              "highscore_face.png", "not_loginface_text.png"],
    "popup_buy.plist": ["popup_background_03.png", "score_icon_namcham.png", "score_icon_double.png",
                        "popup_buy_icon_buy_btn_nen.png", "popup_buy_icon_buy_btn.png",
                        "popup_buy_icon_buy_btn_disable.png", "popup_buy_icon_gem.png", "popup_buy_icon_cash.png",
                        "popup_buy_description_nen.png"] + EXIT,
    "popup_sendrequest.plist": ["popup_background_01.png", "notify_tittle.png", "content_request_bg.png",
                                "content_help_bg.png", "friend_help_tab.png", "friend_request_tab.png",
                                "notify_friend_item_bg.png", "send_button.png", "notify_send_all.png",
                                "notify_accept_all.png", "popup_background_04.png", "invite_friends_title.png",
                                "send_request_btn_uncheck_all.png", "send_request_btn_bg2.png",
                                "send_request_btn_send.png", "send_request_btn_send_disabled.png",
                                "send_request_btn_bg.png", "send_request_search_box_bg.png", "send_request_item_bg.png",
                                "send_request_btn_checked.png", "send_request_btn_unchecked.png"] + SPINNER + EXIT,
    "sprites.plist": LEVEL_OBJECTS + CONTROLS + ["icon_pause.png"],
    "info_dialog.plist": ["popup_background_03.png", "popup_background_05.png", "skipe_level_text.png",
                          "lost_life_gems.png", "lost_life_description_bg.png", "pause_paper.png", "btn_yes.png",
                          "btn_no.png", "not_enough_gem.png", "not_enough_coin.png", "quit_level.png", "Rate_title.png",
                          "mc_sad.png", "mc_fun.png", "btn_close_story.png"] + SPINNER + SHADOW + EXIT,
    "pause_dialog.plist": ["pause_btn_resume.png", "pause_btn_menu.png", "pause_voice_on.png", "pause_voice_off.png",
                           "pause_music_on.png", "pause_music_off.png"],
    "youlostalife_dialog.plist": ["lost_life_text.png", "lost_life_btn_skip.png", "mc_sad.png",
                                  "popup_background_05.png"],
    "saveme_dialog.plist": ["dontgiveup.png", "dgu_counter_bg.png", "btn_pay2gem.png", "btn_watchvideo.png",
                            "btn_watchvideo_disable.png"] + ["count_down_%ds.png" % i for i in range(1, 6)] + EXIT,
    "gov_dialog.plist": ["popup_background_06.png", "gov_text.png", "gov_complete.png", "mc_sad.png", "star_bg.png",
                         "star.png", "gov_btn_share.png", "gov_btn_shop.png", "gov_btn_map.png", "gov_btn_retry.png",
                         "gov_btn_next.png"],
    "ok_dialog.plist": ["popup_background_05.png", "tiltle_unlock_world.png", "Dead_Sand.png", "Mountain_Ice.png",
                        "Darkness_Cave.png", "Abaddon_Forest.png", "title_nice_job.png", "mc_fun.png", "btn_ok.png",
                        "btn_ok_bg.png"],
    "shop.plist": ["shop_bg.png", "shop_btn_kem.png", "shop_btn_kem_selected.png", "shop_btn_life.png",
                   "shop_btn_life_selected.png", "shop_btn_booster.png", "shop_btn_booster_selected.png",
                   "shop_btn_coin.png", "shop_btn_coin_selected.png", "shop_info_board.png", "shop_amount_board.png",
                   "shop_btn_buy_board.png", "shop_btn_buy.png", "shop_btn_watch_video_board.png",
                   "shop_btn_watch_video.png", "shop_icon_video.png", "shop_icon_cash.png", "back_btn.png",
                   "back_btn_selected.png", "shop_glassware.png", "shop_glassware_selected.png", "BLANK.png"]
                  + shop.SHOP_PACKS,
}

for _w in range(1, 6):
    SHEETS["World%d.plist" % _w] = worldSheet(_w)
    SHEETS["parallax/parallax%d_1.plist" % _w] = ["parallax%d_11.png" % _w, "parallax%d_12.png" % _w]
    SHEETS["parallax/parallax%d_2.plist" % _w] = ["parallax%d_21.png" % _w, "parallax%d_22.png" % _w]

# Pictures the game opens as image files (some are also frames of a sheet).
IMAGES = (["intro_image.png", "loading_BG.png", "mainmenuBG.png", "shadow_tile.png", "level/map_bg.png", "shop_bg.png",
           "raws/player_avatar.png", "raws/avatar_notify.png"]
          + ["far_bg_%d.png" % w for w in range(1, 6)]
          + ["tut/tut%d.png" % i for i in range(1, len(tutorials.CARDS) + 1)])
